#pragma once

#include "gui/common/Retranslating.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QSpacerItem;

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
struct Texts;
struct ProgramPaths;

// Creates a new, empty configuration project in the projects folder.
class NewProjectDialog : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    NewProjectDialog(const Texts& texts, const ProgramPaths& folders, Prompt& prompt, QWidget* parent = nullptr);
    // Shows the dialog; the name of the project created, nothing when the user cancelled.
    std::optional<std::string> run();
    void retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // OK and Enter in the name field: creates the project, or says why the name is refused and
    // keeps the dialog open.
    void createProjectNamed();

private:
    const Texts& m_texts;
    const ProgramPaths& m_folders;
    std::string m_created;
    Prompt& m_prompt;
    TitleBand* m_title;
    QLabel* m_label;
    QLineEdit* m_name;
    QSpacerItem* m_leastSize;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
