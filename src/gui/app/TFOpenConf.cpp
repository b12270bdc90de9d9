#include "gui/app/TFOpenConf.h"

#include "app/Projects.h"
#include "common/Path.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>

namespace qx::gui
{

TFOpenConf::TFOpenConf(const Texts& texts, const ProgramPaths& folders, const OpenProject& project, Prompt&,
                       QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_folders(folders), m_project(project)
{
    setObjectName(QStringLiteral("TFOpenConf"));
    applyWindowStyle(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(300, 220);
    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::SW_Code));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->move(16, 70);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_band = new ButtonBand(this);
    m_ok = new FlatButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"), m_band);
    m_cancel = new FlatButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), m_band);
    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    // A click that selects an entry makes it the choice.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item)
            Name_Conf = item->text();
    });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            Name_Conf = item->text();
    });
    // Enter and a double click on an entry open it, as OK does.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        Name_Conf = item->text();
        accept();
    });
    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(m_texts.text(TextId::OpenConfigurationCaption));
    m_title->setDescription(m_texts.text(TextId::OpenConfigurationDescription));
    m_label->setText(m_texts.text(TextId::OpenConfigurationListLabel));
    m_label->adjustSize();
    m_ok->setText(m_texts.text(TextId::OpenConfigurationOk));
    m_cancel->setText(m_texts.text(TextId::OpenConfigurationCancel));
    m_list->setToolTip(m_texts.text(TextId::OpenConfigurationListHint));
    m_ok->setToolTip(m_texts.text(TextId::OpenConfigurationOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::OpenConfigurationCancelHint));
}

void TFOpenConf::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    m_title->setGeometry(0, 0, w, TitleBand::kHeight);
    m_band->setGeometry(0, h - ButtonBand::kHeight, w, ButtonBand::kHeight);
    m_list->setGeometry(16, 94, w - 32, h - 94 - ButtonBand::kHeight - 8);
    m_ok->setGeometry(w - 16 - 110 - 8 - 110, 6, 110, 28);
    m_cancel->setGeometry(w - 16 - 110, 6, 110, 28);
}

void TFOpenConf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing: the user's choice stays.
    if (!event->spontaneous())
        FormShow();
}

std::optional<std::string> TFOpenConf::run()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Name_Conf.toStdString();
}

void TFOpenConf::FormShow()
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
        Name_Conf = qs(names[static_cast<size_t>(found)]);
    } else {
        Name_Conf.clear();
    }
    // The list is the dialog's first field: arrows choose at once, whatever had the focus last.
    m_list->setFocus(Qt::OtherFocusReason);
}

} // namespace qx::gui
