// TForm1, the main window: filling the alias list and starting the tools.
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "engine/aliasregistry.h"
#include "engine/namehelpers.h"
#include "platform/fonts.h"
#include "platform/prompter.h"
#include "platform/standardicon.h"
#include "platform/useraction.h"
#include "stylepictures.h"

#include <QMenuBar>
#include <QShowEvent>
#include <QStyle>

namespace shell {

TForm1::TForm1(ShellTools tools, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()), tools_(std::move(tools))
{
    // Drawn in the first paint; read before it, into the picture cache.
    cacheGroupBoxFrame();
    ui_->setupUi(this);
    // The descriptions are plain labels drawn as a read-only text would be:
    // text colours on the button face.
    for (QLabel* description : {ui_->Memo1, ui_->Memo2, ui_->Memo3}) {
        description->setBackgroundRole(QPalette::Button);
        description->setForegroundRole(QPalette::Text);
    }
    platform::useStandInFonts(*this);
    ui_->CretLnkBt->setIcon(platform::standardIcon(*style(), QStyle::SP_FileLinkIcon));

    // activated, not currentIndexChanged: a pick by the user, also of the
    // item already shown, as the original list's click event.
    connect(ui_->AliBox, &QComboBox::activated, this, [this] { platform::runUserAction([this] { AliBoxClick(); }); });
    connect(ui_->CretLnkBt, &QPushButton::clicked, this,
            [this] { platform::runUserAction([this] { CretLnkBtClick(); }); });
    connect(ui_->MkSqlBt, &QPushButton::clicked, this, [this] { platform::runUserAction([this] { MkSqlBtClick(); }); });
    connect(ui_->SqlBt, &QPushButton::clicked, this, [this] { platform::runUserAction([this] { SqlBtClick(); }); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    buildMenu();
}

void TForm1::buildMenu()
{
    auto* menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("MainMenu"));
    QMenu* tools = menus->addMenu(QStringLiteral("&Tools"));
    const auto command = [this, tools](const QString& text, std::function<void()> handler) {
        QAction* action = tools->addAction(text, this, [handler] { platform::runUserAction(handler); });
        action->setEnabled(false);
        aliasCommands_.append(action);
    };
    command(QStringLiteral("&Links..."), [this] { CretLnkBtClick(); });
    command(QStringLiteral("&Query..."), [this] { MkSqlBtClick(); });
    command(QStringLiteral("&SQL window..."), [this] { SqlBtClick(); });
    aliasCommands_.last()->setObjectName(QStringLiteral("SqlItem"));
    tools->addSeparator();
    tools->addAction(QStringLiteral("Close"), this, [this] { BitBtn3Click(); });
    // The panel keeps its designed size below the menu.
    const int panelHeight = height();
    layout()->setMenuBar(menus);
    resize(width(), panelHeight + menus->sizeHint().height());
    // Its controls stand where they were designed: a smaller window would cut them.
    setMinimumSize(size());
}

TForm1::~TForm1() = default;

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window's designed font is named by its installed stand-in as soon
    // as it is set, before a text is measured in it.
    if (event->type() == QEvent::FontChange)
        platform::useStandInFont(*this);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar is shown again by the system; only
    // the program's own show fills the list.
    if (!event->spontaneous())
        platform::runUserAction([this] { FormShow(); });
}

void TForm1::FormShow()
{
    const engine::AliasRegistry registry = engine::AliasRegistry::fromEnvironment();
    ui_->AliBox->clear();
    ui_->AliBox->addItems(registry.aliasNames());
    ui_->AliBox->setCurrentIndex(-1);
    if (!registry.problems().isEmpty()) {
        QStringList lines{QStringLiteral("Some aliases could not be read:")};
        for (const engine::ConfigurationProblem& problem : registry.problems())
            lines << problem.toString();
        platform::prompter().inform(lines.join(QLatin1Char('\n')), platform::MessageKind::Warning);
    }
}

void TForm1::requireAliasFolder() const
{
    // Before any tool opens: an alias whose folder is gone is named with the
    // folder, rather than showing a tool over nothing.
    engine::AliasPath(chosenAlias());
}

QString TForm1::chosenAlias() const
{
    return ui_->AliBox->currentText();
}

void TForm1::AliBoxClick()
{
    const bool picked = !chosenAlias().isEmpty();
    ui_->MkSqlBt->setEnabled(picked);
    ui_->CretLnkBt->setEnabled(picked);
    ui_->SqlBt->setEnabled(picked);
    for (QAction* action : aliasCommands_)
        action->setEnabled(picked);
}

void TForm1::CretLnkBtClick()
{
    requireAliasFolder();
    tools_.openLinkEditor(chosenAlias());
}

void TForm1::MkSqlBtClick()
{
    requireAliasFolder();
    QStringList tables;
    if (!tools_.chooseTables(chosenAlias(), tables))
        return;
    tools_.openDesigner(chosenAlias(), tables);
}

void TForm1::SqlBtClick()
{
    requireAliasFolder();
    tools_.openSqlWindow(chosenAlias());
}

void TForm1::BitBtn3Click()
{
    close();
}

} // namespace shell
