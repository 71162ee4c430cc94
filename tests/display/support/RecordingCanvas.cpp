/*
 * Records drawing calls so that a test can read them back while a display uses the canvas.
 * RecordingDisplays replaces the opener of DisplayCanvas; each successful opening makes a new
 * RecordingCanvas, keeps it as the last one and hands the display a forwarding wrapper. Calls on
 * the wrapper reach the shared canvas, whose mutex guards its texts and counts.
 */
#include "RecordingCanvas.h"

#include "runtime/errors/VantrelException.h"

void RecordingCanvas::Fill(const DisplayRect&, uint32_t)
{
    std::lock_guard lock(mutex);
    ++fills;
}

void RecordingCanvas::DrawText(const DisplayRect& rect, const std::string& text, const FontSpec& font,
                               uint8_t alignment, uint32_t)
{
    std::lock_guard lock(mutex);
    texts.push_back({rect, text, font, alignment});
}

void RecordingCanvas::Show(const DisplayRect&)
{
    std::lock_guard lock(mutex);
    ++shows;
}

std::vector<RecordingCanvas::Text> RecordingCanvas::Texts()
{
    std::lock_guard lock(mutex);
    return texts;
}

std::vector<RecordingCanvas::Text> RecordingCanvas::TakeTexts()
{
    std::lock_guard lock(mutex);
    // Moving the vector out leaves the member empty, so the next call returns just the texts drawn
    // in between.
    return std::move(texts);
}

int RecordingCanvas::Fills()
{
    std::lock_guard lock(mutex);
    return fills;
}

int RecordingCanvas::Shows()
{
    std::lock_guard lock(mutex);
    return shows;
}

namespace {

// The canvas stays with the display that owns it; the test keeps a second reference to read it.
class SharedCanvas : public DisplayCanvas {
public:
    explicit SharedCanvas(std::shared_ptr<RecordingCanvas> canvas) : canvas(std::move(canvas)) {}
    int32_t Width() const override { return canvas->Width(); }
    int32_t Height() const override { return canvas->Height(); }
    void Fill(const DisplayRect& rect, uint32_t colour) override { canvas->Fill(rect, colour); }
    void DrawText(const DisplayRect& rect, const std::string& text, const FontSpec& font, uint8_t alignment,
                  uint32_t background) override
    {
        canvas->DrawText(rect, text, font, alignment, background);
    }
    int32_t AverageCharWidth(const FontSpec& font) override { return canvas->AverageCharWidth(font); }
    void Show(const DisplayRect& rect) override { canvas->Show(rect); }

private:
    std::shared_ptr<RecordingCanvas> canvas;
};

}  // namespace

RecordingDisplays::RecordingDisplays(int32_t width, int32_t height, std::string name)
{
    DisplayCanvas::SetOpener([this, width, height, name](const std::string& wanted) -> std::unique_ptr<DisplayCanvas> {
        std::lock_guard lock(mutex);
        // A refused opening throws before the count and the last canvas change, so Opened counts
        // successes alone.
        if (wanted != name || unplugged)
            throw VantrelException(MessageCode_SpectatorDisplayFailed);
        last = std::make_shared<RecordingCanvas>(width, height);
        ++opened;
        return std::make_unique<SharedCanvas>(last);
    });
}

RecordingDisplays::~RecordingDisplays()
{
    // The opener captures this object's address, so it must be removed before the object goes.
    DisplayCanvas::SetOpener(nullptr);
}

std::shared_ptr<RecordingCanvas> RecordingDisplays::Last()
{
    std::lock_guard lock(mutex);
    return last;
}

int RecordingDisplays::Opened()
{
    std::lock_guard lock(mutex);
    return opened;
}

void RecordingDisplays::Unplug()
{
    std::lock_guard lock(mutex);
    // Affects later openings only; a canvas that is already open keeps recording.
    unplugged = true;
}
