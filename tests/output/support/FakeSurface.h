#pragma once

#include <string>
#include <vector>

#include "output/devices/DCOutput.h"
#include "platform/qt/DrawingSurface.h"

// A page of simple metrics that logs what is drawn: a font of p points is 4p pixels high with
// characters 2p wide (10 points: 40 and 20), the page 2000 by 3000 pixels at 254 dots per inch
// (10 pixels a millimetre).
class FakeSurface : public DrawingSurface {
public:
    struct Drawn {
        int x, y;
        std::string text;
        Font font;
        bool landscape;  // the page it is on
    };
    std::vector<Drawn> texts;
    std::vector<std::vector<Point>> lines;
    int pageWidth = 2000, pageHeight = 3000;
    bool landscape = false;

    int GetDpiX() const override { return 254; }
    int GetDpiY() const override { return 254; }
    int GetPageWidth() const override { return pageWidth; }
    int GetPageHeight() const override { return pageHeight; }
    int GetPhysicalOffsetX() const override { return 0; }
    int GetPhysicalOffsetY() const override { return 0; }
    void SelectFont(const Font& selected) override { font = selected; }
    TextMetrics GetTextMetrics() const override { return {4 * font.points, 0, 2 * font.points}; }
    int GetTextWidth(const std::string& text) const override { return 2 * font.points * static_cast<int>(text.size()); }
    bool DrawText(int x, int y, const std::string& text) override {
        return texts.push_back({x, y, text, font, landscape}), true;
    }
    void DrawLines(const std::vector<Point>& points, uint32_t, int) override { lines.push_back(points); }

    const Drawn* Find(const std::string& text) const;
    // The page is 3000 by 2000 from here on.
    void Turn();
    bool AnythingDrawn() const;

private:
    Font font{10, false, false, false};
};

// Page layout on a fake surface whose new pages are counted; like a printer it turns its first
// page while nothing is drawn, and turns the next one otherwise.
class PagedOutput : public DCOutput, public PageControl {
public:
    PagedOutput() : DCOutput(static_cast<PageControl&>(*this)) { SetSurface(&surface); }
    bool NewPage() override;
    bool TurnToLandscape() override;

    FakeSurface surface;
    int pages = 0;

private:
    bool turnAtNewPage = false;
};
