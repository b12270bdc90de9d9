#include "gui/app/OpenProjectDialog.h"

#include "common/Path.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "project/Projects.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qx::gui
{

namespace
{
// The size the window opens at, and the least the user may give it, at the system's font size.
constexpr QSize kDesignSize(377, 351);
constexpr QSize kLeastSize(300, 220);
} // namespace

OpenProjectDialog::OpenProjectDialog(const Texts& texts, const ProgramPaths& folders, const OpenProject& project,
                                     QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_folders(folders), m_project(project)
{
    setObjectName(QStringLiteral("TFOpenConf"));
    applyWindowStyle(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::kCode));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_label->setBuddy(m_list);
    auto* band = new ButtonBand(this);
    band->addStretch();
    m_ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
    m_cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"));

    auto* choice = new QVBoxLayout;
    choice->setContentsMargins(16, 4, 16, 8);
    choice->setSpacing(8);
    choice->addWidget(m_label);
    choice->addWidget(m_list, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addLayout(choice, 1);
    layout->addWidget(band);

    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    // A click that selects an entry makes it the choice.
    connect(m_list, &QListWidget::itemClicked, this, &OpenProjectDialog::choose);
    connect(m_list, &QListWidget::currentItemChanged, this, &OpenProjectDialog::choose);
    // Enter and a double click on an entry open it, as OK does.
    connect(m_list, &QListWidget::itemActivated, this, &OpenProjectDialog::chooseAndOpen);
    retranslate();
    resize(kDesignSize.expandedTo(minimumSize()));
}

void OpenProjectDialog::retranslate()
{
    setWindowTitle(m_texts.text(TextId::OpenConfigurationCaption));
    m_title->setDescription(m_texts.text(TextId::OpenConfigurationDescription));
    m_label->setText(m_texts.text(TextId::OpenConfigurationListLabel));
    m_ok->setText(m_texts.text(TextId::OpenConfigurationOk));
    m_cancel->setText(m_texts.text(TextId::OpenConfigurationCancel));
    m_list->setToolTip(m_texts.text(TextId::OpenConfigurationListHint));
    m_list->setAccessibleName(withoutMnemonic(m_label->text()));
    m_ok->setToolTip(m_texts.text(TextId::OpenConfigurationOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::OpenConfigurationCancelHint));
    // The user may make the window smaller than it opens, never so small that a text is cut.
    layout()->activate();
    setMinimumSize(kLeastSize.expandedTo(layout()->minimumSize()));
}

void OpenProjectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing: the user's choice stays.
    if (!event->spontaneous())
        listProjectsAndPreselect();
}

void OpenProjectDialog::choose(QListWidgetItem* item)
{
    if (item)
        m_chosen = item->text();
}

void OpenProjectDialog::chooseAndOpen(QListWidgetItem* item)
{
    if (!item)
        return;
    m_chosen = item->text();
    accept();
}

std::optional<std::string> OpenProjectDialog::run()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_chosen.toStdString();
}

void OpenProjectDialog::listProjectsAndPreselect()
{
    const std::vector<std::string> names = listProjects(m_folders.layout.projectsFolder());
    m_list->clear();
    for (const auto& n : names)
        m_list->addItem(qs(n));
    // The active project's name is what follows the projects folder in its path.
    std::string active;
    const std::string prefix = pathToUtf8(m_folders.layout.projectsFolder()) + pathSeparator();
    const std::string path = pathToUtf8(m_project.paths.folder);
    if (!path.empty() && path.rfind(prefix, 0) == 0)
        active = path.substr(prefix.size());
    int found = findProjectName(names, active);
    if (found < 0 && !names.empty())
        found = 0;
    if (found >= 0) {
        m_list->setCurrentRow(found);
        m_chosen = qs(names[static_cast<size_t>(found)]);
    } else {
        m_chosen.clear();
    }
    // The list is the dialog's first field: arrows choose at once, whatever had the focus last.
    m_list->setFocus(Qt::OtherFocusReason);
}

} // namespace qx::gui
