// The BIOS text screen: 80 columns of (CP437 character, attribute) cells in
// video memory, a current attribute, a cursor and its shape. Direct writes
// wrap and never scroll; the teletype path (DOS standard output) scrolls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Bus;

class Screen {
  public:
    static constexpr int columns = 80;
    static constexpr uint32_t colour_base = 0xB8000, mono_base = 0xB0000;
    enum class Shape { off, normal, solid };

    Screen(Bus& bus, bool mono);

    uint32_t base() const { return base_; }
    bool mono() const { return mono_; }
    int rows() const { return rows_; }
    // Text mode with 25, 43 or 50 rows: blanks the page (attribute 07h), cursor home.
    void set_rows(int rows);

    uint8_t attribute() const { return attr_; }
    void set_attribute(uint8_t a) { attr_ = a; }
    void text_colour(int c) { attr_ = uint8_t((attr_ & 0x70) | (c & 0x8F)); }
    void text_background(int c) { attr_ = uint8_t((attr_ & 0x8F) | ((c & 7) << 4)); }

    // 1-based; a position outside the screen is ignored.
    void move_to(int x, int y);
    int x() const { return x_; }
    int y() const { return y_; }
    Shape shape() const { return shape_; }
    void set_shape(Shape s);

    // Direct console write at the cursor in the current attribute.
    void put(uint8_t c);
    void put(std::string_view s);
    void clear();  // blanks in the current attribute, cursor to (1, 1)

    // Teletype output: CR, LF (a new line), BS, BEL, TAB; the character keeps
    // the cell's attribute; scrolls with new rows in attribute 07h.
    void teletype(uint8_t c);

    uint8_t ch(int x, int y) const { return cell(x, y)[0]; }
    uint8_t attr(int x, int y) const { return cell(x, y)[1]; }
    // All cells, character and attribute pairs, row by row.
    std::vector<uint8_t> snapshot() const;
    size_t page_bytes() const { return size_t(columns * rows_ * 2); }
    uint8_t* page();

  private:
    const uint8_t* cell(int x, int y) const;
    void write_cell(uint8_t c, uint8_t a);
    void advance(uint8_t c);  // put without the cursor in the data area
    void store_char(uint8_t c);
    void scroll_up();
    void sync_cursor();
    Bus& bus_;
    bool mono_;
    uint32_t base_;
    int rows_ = 25;
    uint8_t attr_ = 0x07;
    int x_ = 1, y_ = 1;
    Shape shape_ = Shape::normal;
};

// The rows of a snapshot as text, CP437 shown as UTF-8.
std::vector<std::string> screen_text(const std::vector<uint8_t>& cells);

}  // namespace pc
