#pragma once

#include <cstddef>
#include <cstdint>

// One envelope-label sheet layout of the settings; lengths in tenths of a millimetre.
class LabelPreset {
public:
    static constexpr int cNameSize = 31;
    static constexpr uint16_t cMinWidth = 760;
    static constexpr uint16_t cMinHeight = 200;
    static constexpr uint8_t cMaxColumns = 4;
    static constexpr uint8_t cMaxRows = 20;

    LabelPreset() = default;
    // Preset index of the settings as they come: three sheets of one maker, then "Custom 1" to
    // "Custom 7" padded with blanks to 30 characters.
    static LabelPreset Default(int index);
    LabelPreset(const char* name, uint8_t rows, uint8_t columns, uint16_t width, uint16_t height,
                uint16_t leftMargin, uint16_t topMargin, uint16_t columnGap, uint16_t rowGap);

    // Each raises InvalidValueException below its least value or above its greatest.
    void SetWidth(uint16_t tenths);
    void SetHeight(uint16_t tenths);
    void SetColumns(uint8_t count);
    void SetRows(uint8_t count);
    void SetLeftMargin(uint16_t tenths) { leftMargin = tenths; }
    void SetTopMargin(uint16_t tenths) { topMargin = tenths; }
    void SetColumnGap(uint16_t tenths) { columnGap = tenths; }
    void SetRowGap(uint16_t tenths) { rowGap = tenths; }

    const char* GetName() const { return name; }
    uint8_t GetRows() const { return rows; }
    uint8_t GetColumns() const { return columns; }
    uint16_t GetWidth() const { return width; }
    uint16_t GetHeight() const { return height; }
    uint16_t GetLeftMargin() const { return leftMargin; }
    uint16_t GetTopMargin() const { return topMargin; }
    uint16_t GetColumnGap() const { return columnGap; }
    uint16_t GetRowGap() const { return rowGap; }

    // Terminates the name; a count or size the setters would refuse takes the value of fallback.
    void Sanitise(const LabelPreset& fallback);

    // The settings image reads (Self const) or fills the fields at offset at.
    template <class Self, class Image>
    static void Transfer(Self& self, Image& image, size_t at);

private:
    char name[cNameSize] = {};
    uint8_t rows = 1;
    uint8_t columns = 1;
    uint16_t width = cMinWidth;
    uint16_t height = cMinHeight;
    uint16_t leftMargin = 0;
    uint16_t topMargin = 0;
    uint16_t columnGap = 0;
    uint16_t rowGap = 0;
};

// The 46-byte layout: name, rows, columns, a reserved byte, then six 16-bit lengths.
template <class Self, class Image>
void LabelPreset::Transfer(Self& self, Image& image, size_t at)
{
    image.Text(at + 0, self.name, cNameSize);
    image.Byte(at + 31, self.rows);
    image.Byte(at + 32, self.columns);
    image.Word(at + 34, self.width);
    image.Word(at + 36, self.height);
    image.Word(at + 38, self.leftMargin);
    image.Word(at + 40, self.topMargin);
    image.Word(at + 42, self.columnGap);
    image.Word(at + 44, self.rowGap);
}
