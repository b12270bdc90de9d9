#pragma once

#include <QWidget>

class QLabel;
class QTableView;

namespace qx::gui
{

class FlatButton;

// The band at the top of every window: the software code in 32-pixel grey Verdana and the
// window's description in grey bold, 69 pixels high.
class TitleBand : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 69;
    explicit TitleBand(QWidget* parent = nullptr);
    void setCode(const QString& code);
    void setDescription(const QString& text);
    QLabel* codeLabel() const { return m_code; }
    QLabel* descriptionLabel() const { return m_desc; }

private:
    QLabel* m_code;
    QLabel* m_desc;
};

// The band at the bottom of a dialog that holds its buttons, 40 pixels high.
class ButtonBand : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit ButtonBand(QWidget* parent = nullptr);
    // A flat button of the band, 28 pixels high at (left, 6).
    FlatButton* addButton(const QString& objectName, const QString& icon, int left, int width = 110);
};

// The grid look the table windows share: no row header, 20-pixel rows, columns the user can
// resize, titles that do not light up, no word wrap.
void setUpGridView(QTableView* grid);

} // namespace qx::gui
