#include "gui/app/TFNew_Project.h"

#include "app/Project.h"
#include "app/Projects.h"
#include "common/Path.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include <algorithm>

namespace qx::gui
{

TFNew_Project::TFNew_Project(const Texts& texts, const ProgramPaths& folders, Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_folders(folders), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TFNew_Project"));
    applyWindowStyle(this);
    makeFixedDialog(this, 331, 162);
    m_title = new TitleBand(this);
    m_title->setGeometry(0, 0, 331, TitleBand::kHeight);
    m_title->setCode(qs(Product::SW_Code));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->move(16, 70);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("E_New_Proj"));
    m_name->setGeometry(16, 94, 297, 21);
    auto* band = new ButtonBand(this);
    m_band = band;
    band->setGeometry(0, 162 - ButtonBand::kHeight, 331, ButtonBand::kHeight);
    m_ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"), 87);
    m_cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), 205);
    connect(m_ok, &QToolButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_name, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    setWindowTitle(m_texts.text(TextId::NewConfigurationCaption));
    m_title->setDescription(m_texts.text(TextId::NewConfigurationDescription));
    m_label->setText(m_texts.text(TextId::NewConfigurationNameLabel));
    m_label->adjustSize();
    m_ok->setText(m_texts.text(TextId::NewConfigurationOk));
    m_cancel->setText(m_texts.text(TextId::NewConfigurationCancel));
    m_name->setToolTip(m_texts.text(TextId::NewConfigurationNameHint));
    m_ok->setToolTip(m_texts.text(TextId::NewConfigurationOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::NewConfigurationCancelHint));
    // The window grows when a translation's caption, label or buttons need more than its 331
    // pixels; the buttons keep their distance from the right edge.
    const int okWidth = fittedWidth(m_ok);
    const int cancelWidth = fittedWidth(m_cancel);
    const int width = std::max({331, captionWidth(this), m_label->x() + m_label->width() + 16,
                                16 + okWidth + 8 + cancelWidth + 16, m_title->descriptionLabel()->width() + 32});
    setFixedSize(width, 162);
    m_title->setGeometry(0, 0, width, TitleBand::kHeight);
    m_name->setGeometry(16, 94, width - 34, 21);
    m_band->setGeometry(0, 162 - ButtonBand::kHeight, width, ButtonBand::kHeight);
    m_cancel->setGeometry(width - 16 - cancelWidth, 6, cancelWidth, m_cancel->height());
    m_ok->setGeometry(m_cancel->x() - 8 - okWidth, 6, okWidth, m_ok->height());
}

void TFNew_Project::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts empty; a window restored by the window system is the same showing and
    // keeps the name.
    if (event->spontaneous())
        return;
    m_name->clear();
    m_name->setFocus();
}

void TFNew_Project::Btn_OKClick()
{
    const std::string name = m_name->text().toStdString();
    switch (createProject(m_folders.layout.projectsFolder(), name)) {
    case CreateProjectResult::EmptyName:
        m_prompt.error(this, m_texts.text(TextId::ErrorProjectNameMissing));
        return;
    case CreateProjectResult::AlreadyExists:
        m_prompt.error(this, m_texts.text(TextId::ErrorProjectFolderExists));
        return;
    case CreateProjectResult::CannotCreate:
        m_prompt.error(this, m_texts.text(TextId::ErrorProjectNameNotValid));
        return;
    // The refusals that the user can mend say what to mend.
    case CreateProjectResult::Blanks:
        m_prompt.error(this, m_texts.text(TextId::ErrorProjectNameBlanks));
        return;
    case CreateProjectResult::Character:
        m_prompt.error(this, m_texts.text(TextId::ErrorProjectNameChar)
                                 .replace(QLatin1String("%1"),
                                          QLatin1Char('"') + qs(forbiddenNameCharacter(name)) + QLatin1Char('"')));
        return;
    case CreateProjectResult::TooLong:
        m_prompt.error(this, m_texts.text(TextId::ErrorProjectNameTooLong));
        return;
    case CreateProjectResult::Created:
        break;
    }
    m_created = name;
    accept();
}

std::optional<std::string> TFNew_Project::run()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_created;
}

} // namespace qx::gui
