#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "display/DisplayCanvas.h"

// A display that keeps what is drawn on it. Characters are half their point size wide on average.
class RecordingCanvas : public DisplayCanvas {
public:
    struct Text {
        DisplayRect rect;
        std::string text;
        FontSpec font;
        uint8_t alignment;
    };

    RecordingCanvas(int32_t width, int32_t height) : width(width), height(height) {}

    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    void Fill(const DisplayRect& rect, uint32_t colour) override;
    void DrawText(const DisplayRect& rect, const std::string& text, const FontSpec& font, uint8_t alignment,
                  uint32_t background) override;
    int32_t AverageCharWidth(const FontSpec& font) override { return font.size / 2; }
    void Show(const DisplayRect& rect) override;

    std::vector<Text> Texts();
    // The texts drawn since the last call.
    std::vector<Text> TakeTexts();
    int Fills();
    int Shows();

private:
    const int32_t width;
    const int32_t height;
    std::mutex mutex;
    std::vector<Text> texts;
    int fills = 0;
    int shows = 0;
};

// Installs an opener for its lifetime that makes recording canvases of the given size for the display
// names it knows ("Display 1" unless told), and refuses other names as a missing screen does.
class RecordingDisplays {
public:
    explicit RecordingDisplays(int32_t width = 1024, int32_t height = 768, std::string name = "Display 1");
    ~RecordingDisplays();

    // The canvas opened last; null before the first opening.
    std::shared_ptr<RecordingCanvas> Last();
    int Opened();
    void Unplug();

private:
    std::mutex mutex;
    std::shared_ptr<RecordingCanvas> last;
    int opened = 0;
    bool unplugged = false;
};
