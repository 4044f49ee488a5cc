#include "tests/support/test_runtime.h"

#include <algorithm>

namespace xy::test {

Choice ScriptedAlert::ask(const std::vector<Bytes>& lines, const std::vector<Choice>& choices) {
  shown.push_back({lines, choices});
  if (answers.empty()) return Choice::Quit;
  Choice answer = answers.front();
  answers.pop_front();
  // A choice the box does not offer cannot be taken.
  if (std::find(choices.begin(), choices.end(), answer) == choices.end()) return Choice::Quit;
  return answer;
}

}  // namespace xy::test
