#pragma once

#include "gui/common/Translatable.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
struct Texts;
struct ProgramPaths;
struct OpenProject;

// Creates a new, empty configuration project and makes it the active one.
class TFNew_Project : public QDialog, public Translatable
{
    Q_OBJECT
public:
    TFNew_Project(const Texts& texts, const ProgramPaths& folders, OpenProject& project, Prompt& prompt,
                  QWidget* parent = nullptr);
    void Set_Lang() override;
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Texts& m_texts;
    const ProgramPaths& m_folders;
    OpenProject& m_project;
    Prompt& m_prompt;
    TitleBand* m_title;
    QLabel* m_label;
    QLineEdit* m_name;
    QWidget* m_band;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
