#include "prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace platform {
namespace {

// Hands out the pointer by reference so that ScopedPrompter can assign through it; null means no
// replacement is installed.
Prompter*& installedPrompter()
{
    static Prompter* installed = nullptr;
    return installed;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirm");
    }
    return {};
}

} // namespace

Prompter& prompter()
{
    static MessageBoxPrompter standard;
    Prompter* installed = installedPrompter();
    return installed ? *installed : standard;
}

// Keeps only the address, so the replacement must outlive this object. With A installed and then
// B, B's previous_ is A; the outermost one saves null, which brings the standard dialogs back.
ScopedPrompter::ScopedPrompter(Prompter& replacement) : previous_(installedPrompter())
{
    installedPrompter() = &replacement;
}

ScopedPrompter::~ScopedPrompter()
{
    installedPrompter() = previous_;
}

void MessageBoxPrompter::inform(const QString& text, MessageKind kind)
{
    QMessageBox box(iconOf(kind), titleOf(kind), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool MessageBoxPrompter::confirm(const QString& text, MessageKind kind)
{
    QMessageBox box(iconOf(kind), titleOf(kind), text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    // Escape or closing the window counts as Cancel, so it gives false.
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> MessageBoxPrompter::askPassword(const QString& tableName)
{
    bool ok = false;
    const QString password = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Enter password"),
                                                   QStringLiteral("Password for table %1:").arg(tableName),
                                                   QLineEdit::Password, QString(), &ok);
    // OK on an empty field returns an empty password; only ok tells that from a cancel.
    if (!ok)
        return std::nullopt;
    return password;
}

std::optional<QString> MessageBoxPrompter::askSaveFileName(const SaveFileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, QString(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a typed name without an extension: with "SQL", "orders" becomes "orders.SQL".
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> MessageBoxPrompter::askOpenFileName(const OpenFileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> MessageBoxPrompter::askLogin(const engine::LoginRequest& request)
{
    QString label;
    if (!request.failure.isEmpty())
        label = request.failure + QStringLiteral("\n\n");
    // Both values go into one arg() call, so a user named "%2" is not itself replaced by the
    // alias.
    label += request.user.isEmpty()
        ? QStringLiteral("Password on the server of the alias %1:").arg(request.alias)
        : QStringLiteral("Password of the user %1 on the server of the alias %2:").arg(request.user, request.alias);
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("LoginDlg"));
    dialog.setWindowTitle(QStringLiteral("Login to %1").arg(request.alias));
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace platform
