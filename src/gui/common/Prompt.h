#pragma once

#include <QString>

class QWidget;

namespace qx::gui
{

struct Texts;

// Every message box, file dialog and question of the program goes through this interface, so
// that tests can record what would be shown and answer from a script.
class Prompt
{
public:
    virtual ~Prompt() = default;
    virtual void error(QWidget* parent, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // Yes and No; true only for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // The chosen file, or empty when cancelled. filter in Qt form: "Name (*.ext)".
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    // The chosen folder, or empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
    // The text table the buttons of the boxes take their captions from (nothing: Qt's own) and
    // the error handler its messages; the main window hands in its texts for as long as it lives.
    void setTexts(const Texts* texts) { m_texts = texts; }
    const Texts* texts() const { return m_texts; }

protected:
    const Texts* m_texts = nullptr;
};

// The real message boxes and file dialogs.
class QtPrompt : public Prompt
{
public:
    void error(QWidget* parent, const QString& text) override;
    void warning(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder) override;
};

} // namespace qx::gui
