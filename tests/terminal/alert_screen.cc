/*
 * Finds the alert box in a captured screen. Each row is decoded into one code point per column,
 * the first top border is matched with the nearest row below that has bottom corners in the same
 * two columns, and the rows in between are read as text rows, a blank row and the choice row. All
 * positions are counts of columns, not of bytes, and shows_alert is a check built on
 * find_alert_box.
 */
#include "tests/terminal/alert_screen.h"

#include <sstream>

#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

// A screen row as one code point per column. A byte that does not begin a
// well-formed sequence stands for itself.
std::u32string columns_of(const std::string& row) {
  std::u32string columns;
  for (size_t i = 0; i < row.size();) {
    const unsigned char lead = static_cast<unsigned char>(row[i]);
    // Bytes 0x80 to 0xBF as a lead give length 1 and stand for themselves; for "┌" (E2 94 8C) the
    // length is 3, c starts as 0xE2 & 0x0F = 0x2, and the two later bytes make 0x94 and then
    // 0x250C.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    size_t n = 1;
    for (; n < length && i + n < row.size(); ++n) {
      const unsigned char next = static_cast<unsigned char>(row[i + n]);
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    // A sequence cut short by the row's end or by a byte that does not continue it yields the lead
    // byte alone, and the next byte is read afresh as a lead.
    if (n < length) {
      c = lead;
      n = 1;
    }
    columns.push_back(c);
    i += n;
  }
  return columns;
}

std::string utf8_of(const std::u32string& columns) {
  std::string text;
  for (char32_t c : columns) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// The parts of the border, by the letter that selects each from the
// terminal's line-drawing set, and by the box-drawing character.
enum class Border { UpperLeft, UpperRight, LowerLeft, LowerRight, Across, Down };

bool is(char32_t c, Border part) {
  switch (part) {
    case Border::UpperLeft: return c == U'l' || c == U'┌';
    case Border::UpperRight: return c == U'k' || c == U'┐';
    case Border::LowerLeft: return c == U'm' || c == U'└';
    case Border::LowerRight: return c == U'j' || c == U'┘';
    case Border::Across: return c == U'q' || c == U'─';
    case Border::Down: return c == U'x' || c == U'│';
  }
  return false;
}

bool is_top_border(const std::u32string& row, size_t left, size_t* right) {
  if (!is(row[left], Border::UpperLeft)) return false;
  size_t end = left + 1;
  while (end < row.size() && is(row[end], Border::Across)) ++end;
  // end < left + 3 rejects a border with fewer than two across characters, and end == row.size()
  // rejects a row that ends before an upper-right corner.
  if (end == row.size() || end < left + 3 || !is(row[end], Border::UpperRight)) return false;
  *right = end;
  return true;
}

std::u32string right_trimmed(std::u32string text) {
  // On an empty or all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  text.erase(text.find_last_not_of(U' ') + 1);
  return text;
}

}  // namespace

std::optional<AlertBox> find_alert_box(const std::string& screen) {
  std::vector<std::u32string> rows;
  for (const std::string& row : screen_rows(screen)) rows.push_back(columns_of(row));
  for (size_t top = 0; top < rows.size(); ++top) {
    for (size_t left = 0; left < rows[top].size(); ++left) {
      size_t right = 0;
      if (!is_top_border(rows[top], left, &right)) continue;
      AlertBox box;
      box.top = static_cast<int>(top);
      box.left = static_cast<int>(left);
      box.right = static_cast<int>(right);
      size_t bottom = top + 1;
      // Rows too short to reach the right column are passed over, and only a row with both bottom
      // corners under the top corners ends the box.
      while (bottom < rows.size() &&
             !(rows[bottom].size() > right && is(rows[bottom][left], Border::LowerLeft) &&
               is(rows[bottom][right], Border::LowerRight)))
        ++bottom;
      // A box needs at least two inner rows; without a matching bottom the search goes on at the
      // next column of the same row.
      if (bottom >= rows.size() || bottom < top + 3) continue;
      box.bottom = static_cast<int>(bottom);
      // An open side only clears this flag; the box is still returned.
      box.sides_closed = true;
      for (size_t r = top + 1; r < bottom; ++r) {
        if (rows[r].size() <= right || !is(rows[r][left], Border::Down) ||
            !is(rows[r][right], Border::Down))
          box.sides_closed = false;
      }
      auto inside = [&](size_t r) {
        return rows[r].size() > right ? rows[r].substr(left + 1, right - left - 1)
                                      : std::u32string();
      };
      // Text rows, then one blank row, then the choices.
      for (size_t r = top + 1; r + 2 < bottom; ++r) {
        std::u32string text = right_trimmed(inside(r));
        box.text.push_back(utf8_of(text.size() >= 1 ? text.substr(1) : text));
      }
      box.choice_row = static_cast<int>(bottom - 1);
      const std::string choice_row = utf8_of(inside(bottom - 1));  // names are ASCII
      std::istringstream words(choice_row);
      size_t from = 0;
      for (std::string name; words >> name;) {
        // Searching from the end of the previous name gives a repeated name its own column; the
        // byte offset equals the column while the row is ASCII.
        from = choice_row.find(name, from);
        box.choices.push_back(name);
        box.choice_cols.push_back(static_cast<int>(left + 1 + from));
        from += name.size();
      }
      return box;
    }
  }
  return std::nullopt;
}

bool shows_alert(const std::string& screen, const std::string& first_line) {
  std::optional<AlertBox> box = find_alert_box(screen);
  // A box with no choice names does not count as the alert.
  return box && !box->text.empty() && box->text[0] == first_line && !box->choices.empty();
}

}  // namespace xy::test
