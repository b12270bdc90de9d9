#include "gui/common/Prompt.h"

#include "gui/common/ProgramState.h"
#include "gui/common/QtLanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qx::gui
{

namespace
{
QString boxTitle()
{
    return QStringLiteral("QX40917");
}

// A box whose buttons speak the language of the text table (Qt's own captions without one), and
// its answer.
QMessageBox::StandardButton showBox(const Texts* texts, QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preset)
{
    QMessageBox box(icon, boxTitle(), text, buttons, parent);
    box.setDefaultButton(preset);
    if (texts) {
        const std::pair<QMessageBox::StandardButton, TextId> captions[] = {{QMessageBox::Ok, TextId::PromptOk},
                                                                           {QMessageBox::Yes, TextId::PromptYes},
                                                                           {QMessageBox::No, TextId::PromptNo}};
        for (const auto& [button, entry] : captions)
            if (QAbstractButton* b = box.button(button))
                b->setText(texts->text(entry));
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

void QtPrompt::error(QWidget* parent, const QString& text)
{
    showBox(m_texts, parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompt::warning(QWidget* parent, const QString& text)
{
    showBox(m_texts, parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompt::question(QWidget* parent, const QString& text)
{
    return showBox(m_texts, parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString QtPrompt::openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    // A caption may be a button's text ("Import &EDS"); a window caption shows no mnemonic.
    return QFileDialog::getOpenFileName(parent, withoutMnemonic(caption), folder, filter);
}

QString QtPrompt::saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    // The callers ask their own overwrite question.
    return QFileDialog::getSaveFileName(parent, withoutMnemonic(caption), folder, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtPrompt::chooseFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, withoutMnemonic(caption), folder);
}

} // namespace qx::gui
