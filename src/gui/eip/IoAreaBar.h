#pragma once

#include "map/IoMap.h"
#include "report/IoMapPicture.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace qx::gui
{

// One PROFIBUS data area drawn as a horizontal bar of its bytes, 0 to the area's size: each
// connection a coloured band with its row number and address, the GSD modules' boundaries marked
// and numbered above, free bytes hatched, anything past the area's end in red. Hovering a byte,
// or moving to it with the arrow keys, tells what that byte is.
class IoAreaBar : public QWidget
{
    Q_OBJECT
public:
    // describe: the words for one byte of the area (its tooltip).
    explicit IoAreaBar(std::function<QString(const IoArea&, int64_t)> describe, QWidget* parent = nullptr);

    void setArea(const IoArea& area);
    const IoArea& area() const { return m_area; }
    // The bytes the bar shows: the area, and further when a connection runs past its end.
    int64_t extent() const;
    // The byte under x (widget coordinates), or -1 outside the bar.
    int64_t byteAt(int x) const;
    // Left edge of byte b in widget coordinates.
    double xOf(int64_t b) const;
    // The byte chosen with the keyboard or the pointer, -1 when none.
    int64_t currentByte() const { return m_current; }
    void setCurrentByte(int64_t byte);

    // The live value of one byte of the area: none (-1) or 0..255, greyed when it is old.
    struct LiveByte
    {
        int value = -1;
        bool grey = false;
    };
    // The live values by byte of the area, drawn in the lower part of the connections' bands
    // (empty: not live).
    void setLiveBytes(std::vector<LiveByte> bytes);
    const std::vector<LiveByte>& liveBytes() const { return m_live; }
    // The rows whose connection is lost: their bands are drawn greyed.
    void setLostRows(std::vector<int> rows);
    const std::vector<int>& lostRows() const { return m_lostRows; }

    static QColor rowColour(int row);
    static inline const QColor kPastEndColour = kIoPastEndColour;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The byte chosen changed; text: its description (empty when none).
    void byteChosen(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    IoBarGeometry barGeometry() const;

    std::function<QString(const IoArea&, int64_t)> m_describe;
    IoArea m_area;
    int64_t m_current = -1;
    std::vector<LiveByte> m_live;
    std::vector<int> m_lostRows;
};

} // namespace qx::gui
