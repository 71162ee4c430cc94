#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A page to draw reports on, in device pixels: the printer's page, a PDF page or an image.
// Texts are Windows-1252 bytes; the backend converts them where it draws.
class DrawingSurface {
public:
    struct Font {
        int points;
        bool bold;
        bool italic;
        bool vertical;  // turned 90 degrees: the text runs upwards
    };
    struct TextMetrics {
        int height;  // ascent and descent
        int externalLeading;
        int averageCharWidth;
    };
    struct Point {
        int x, y;
    };

    virtual ~DrawingSurface() = default;

    virtual int GetDpiX() const = 0;
    virtual int GetDpiY() const = 0;
    // The printable area, whose top left is (0, 0).
    virtual int GetPageWidth() const = 0;
    virtual int GetPageHeight() const = 0;
    // Where the printable area starts on the paper.
    virtual int GetPhysicalOffsetX() const = 0;
    virtual int GetPhysicalOffsetY() const = 0;

    virtual void SelectFont(const Font& font) = 0;
    virtual TextMetrics GetTextMetrics() const = 0;
    // The advance of the text in the selected font.
    virtual int GetTextWidth(const std::string& text) const = 0;
    // The text's top left at (x, y); vertical text has its top edge at x and runs up from y.
    virtual bool DrawText(int x, int y, const std::string& text) = 0;
    // Lines through the points; the colour is an RGB reference (red in the low byte).
    virtual void DrawLines(const std::vector<Point>& points, uint32_t colour, int width) = 0;
};
