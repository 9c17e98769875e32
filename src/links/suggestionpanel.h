// SuggestionPanel: the link editor's list of suggested links, one check box
// a suggestion with its reason, and the buttons that accept the checked
// ones, reject them, or accept every suggestion of the current one's kind.
// It only shows and asks; the editor makes the links.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace links {

class SuggestionPanel : public QWidget {
    Q_OBJECT

public:
    explicit SuggestionPanel(QWidget* parent = nullptr);

    // A suggestion by the editor's number for it, drawn in its kind's colour.
    void add(int id, int kind, const QString& reason, const QColor& colour);
    void remove(int id);
    int count() const;
    // The numbers of the suggestions checked, in the list's order.
    QList<int> checked() const;
    // Every suggestion of the kind of the current row; none without a current row.
    QList<int> ofCurrentKind() const;

signals:
    void acceptAsked(const QList<int>& ids);
    void rejectAsked(const QList<int>& ids);

private:
    void updateButtons();
    QListWidgetItem* itemOf(int id) const;

    QListWidget* list_;
    QPushButton* accept_;
    QPushButton* reject_;
    QPushButton* acceptKind_;
};

} // namespace links
