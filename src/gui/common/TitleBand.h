#pragma once

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QTableView;

namespace qx::gui
{

class FlatButton;

// The band at the top of every window: the software code in 32-pixel grey Verdana and the
// window's description in grey bold below it, at least 69 pixels high (more when a larger font
// needs it). A window may add controls of its own to the band's right.
class TitleBand : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 69;
    explicit TitleBand(QWidget* parent = nullptr);
    void setCode(const QString& code);
    void setDescription(const QString& text);
    QLabel* descriptionLabel() const { return m_desc; }
    // Controls right of the code and the description, after those added before; `stretch` as
    // in QBoxLayout (a stretching control takes the room the band has left).
    void addLayout(QLayout* layout, int stretch = 0);
    // A control right of the code, above the end of the description (one control).
    void addBesideCode(QWidget* widget);

    // 69 pixels high, or what the texts need at a larger font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel* m_code;
    QLabel* m_desc;
    QGridLayout* m_texts;
    QHBoxLayout* m_row;
};

// The band at the bottom of a dialog that holds its buttons, at least 40 pixels high. Its row of
// buttons is a layout of its own, made by the first addButton or addStretch.
class ButtonBand : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit ButtonBand(QWidget* parent = nullptr);
    // A flat button of the band's row, right of those added before, at least 110 by 28 pixels
    // and as wide as its text needs.
    FlatButton* addButton(const QString& objectName, const QString& icon);
    // Room that grows with the band: buttons added after it keep to the band's right edge.
    void addStretch();

    // 40 pixels high, or what the buttons need at a larger font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QHBoxLayout* row();

    QHBoxLayout* m_row = nullptr;
};

// The grid look the table windows share: no row header, 20-pixel rows, columns the user can
// resize, titles that do not light up, no word wrap.
void setUpGridView(QTableView* grid);

} // namespace qx::gui
