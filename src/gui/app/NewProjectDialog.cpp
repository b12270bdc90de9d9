#include "gui/app/NewProjectDialog.h"

#include "common/Path.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "project/Project.h"
#include "project/Projects.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qx::gui
{

namespace
{
// The size of the window in English at the system's font size.
constexpr QSize kDesignSize(331, 162);
} // namespace

NewProjectDialog::NewProjectDialog(const Texts& texts, const ProgramPaths& folders, Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_folders(folders), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TFNew_Project"));
    applyWindowStyle(this);
    makeFixedDialog(this, kDesignSize.width(), kDesignSize.height());
    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::kCode));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("E_New_Proj"));
    m_label->setBuddy(m_name);
    auto* band = new ButtonBand(this);
    band->addStretch();
    m_ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
    m_cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"));

    auto* field = new QVBoxLayout;
    field->setContentsMargins(16, 4, 16, 4);
    field->setSpacing(6);
    field->addWidget(m_label);
    field->addWidget(m_name);
    field->addStretch();
    auto* contents = new QVBoxLayout;
    contents->setSpacing(0);
    contents->addWidget(m_title);
    contents->addLayout(field, 1);
    contents->addWidget(band);
    m_leastSize = layOutAtLeast(this, contents, kDesignSize);
    layout()->activate();

    connect(m_ok, &QToolButton::clicked, this, &NewProjectDialog::createProjectNamed);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_name, &QLineEdit::returnPressed, this, &NewProjectDialog::createProjectNamed);
    retranslate();
}

void NewProjectDialog::retranslate()
{
    setWindowTitle(m_texts.text(TextId::NewConfigurationCaption));
    m_title->setDescription(m_texts.text(TextId::NewConfigurationDescription));
    m_label->setText(m_texts.text(TextId::NewConfigurationNameLabel));
    m_ok->setText(m_texts.text(TextId::NewConfigurationOk));
    m_cancel->setText(m_texts.text(TextId::NewConfigurationCancel));
    m_name->setToolTip(m_texts.text(TextId::NewConfigurationNameHint));
    m_name->setAccessibleName(withoutMnemonic(m_label->text()));
    m_ok->setToolTip(m_texts.text(TextId::NewConfigurationOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::NewConfigurationCancelHint));
    // The layout fits the controls to their texts; the caption in the frame's title bar is no
    // control of the window, so the window is kept wide enough for it.
    setLeastSize(this, m_leastSize, kDesignSize.expandedTo(QSize(captionWidth(this), 0)));
}

void NewProjectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts empty; a window restored by the window system is the same showing and
    // keeps the name.
    if (event->spontaneous())
        return;
    m_name->clear();
    m_name->setFocus();
}

void NewProjectDialog::createProjectNamed()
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

std::optional<std::string> NewProjectDialog::run()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_created;
}

} // namespace qx::gui
