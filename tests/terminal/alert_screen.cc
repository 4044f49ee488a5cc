#include "tests/terminal/alert_screen.h"

#include <sstream>

#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

std::string right_trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool is_top_border(const std::string& row, size_t left, size_t* right) {
  if (row[left] != 'l') return false;
  size_t end = row.find_first_not_of('q', left + 1);
  if (end == std::string::npos || end < left + 3 || row[end] != 'k') return false;
  *right = end;
  return true;
}

}  // namespace

std::optional<AlertBox> find_alert_box(const std::string& screen) {
  const std::vector<std::string> rows = screen_rows(screen);
  for (size_t top = 0; top < rows.size(); ++top) {
    for (size_t left = 0; left < rows[top].size(); ++left) {
      size_t right = 0;
      if (!is_top_border(rows[top], left, &right)) continue;
      AlertBox box;
      box.top = static_cast<int>(top);
      box.left = static_cast<int>(left);
      box.right = static_cast<int>(right);
      size_t bottom = top + 1;
      while (bottom < rows.size() &&
             !(rows[bottom].size() > right && rows[bottom][left] == 'm' && rows[bottom][right] == 'j'))
        ++bottom;
      if (bottom >= rows.size() || bottom < top + 3) continue;
      box.bottom = static_cast<int>(bottom);
      box.sides_closed = true;
      for (size_t r = top + 1; r < bottom; ++r) {
        if (rows[r].size() <= right || rows[r][left] != 'x' || rows[r][right] != 'x')
          box.sides_closed = false;
      }
      auto inside = [&](size_t r) {
        return rows[r].size() > right ? rows[r].substr(left + 1, right - left - 1) : std::string();
      };
      // Text rows, then one blank row, then the choices.
      for (size_t r = top + 1; r + 2 < bottom; ++r) {
        std::string text = right_trimmed(inside(r));
        box.text.push_back(text.size() >= 1 ? text.substr(1) : text);
      }
      box.choice_row = static_cast<int>(bottom - 1);
      const std::string choice_row = inside(bottom - 1);
      std::istringstream words(choice_row);
      size_t from = 0;
      for (std::string name; words >> name;) {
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
  return box && !box->text.empty() && box->text[0] == first_line && !box->choices.empty();
}

}  // namespace xy::test
