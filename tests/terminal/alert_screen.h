#pragma once
// Reads the alert box back from a captured tmux screen. Where the program
// runs in the C locale, tmux keeps the terminal's line-drawing characters as
// the letters that select them, so the box's corners and lines read as l, k,
// m, j, q and x; in a UTF-8 locale they are the box-drawing characters
// themselves. Both are read; the screen is taken as UTF-8, one column per
// character.
#include <optional>
#include <string>
#include <vector>

namespace xy::test {

struct AlertBox {
  int top = 0, left = 0, bottom = 0, right = 0;  // rows and columns of the border
  bool sides_closed = false;       // every row between top and bottom has both sides
  std::vector<std::string> text;   // the rows above the choices, trailing blanks dropped
  int choice_row = 0;
  std::vector<std::string> choices;  // the choice names, left to right
  std::vector<int> choice_cols;      // the column of each name's first letter
};

// The first box on the screen, or nothing when there is none.
std::optional<AlertBox> find_alert_box(const std::string& screen);

// True when `screen` shows a box whose text begins with `first_line`.
bool shows_alert(const std::string& screen, const std::string& first_line);

}  // namespace xy::test
