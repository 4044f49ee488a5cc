// Two converter runs in one directory, stepped against each other one disk
// operation at a time. Each run has its own runtime and its own disk, as two
// programs have; the locks belong to the open files, so two runs in one
// process keep each other out exactly as two processes do. Whatever the
// interleaving, each run either ends with status 0 and the report and outputs
// of a run on its own, or fails visibly: status 1 and the handler's message
// for a scratch file that the other run holds.
//
// Why the stepping reaches every gap: a run touches the directory only
// through its disk, and a run stands still in the hook before each disk
// operation unless it has the turn, so only one run moves at a time and the
// order of their operations is all that can differ between two runs of a
// case. Run A does i operations and stops just before its next one; run B
// then does j operations; then A goes to its end, then B. Taking every i from
// 0 to the end of A, A stands once in every gap between two of its operations:
// before its first, between a close and the reopen of a table, between the
// creation and the deletion of a file, after its last. For each i, B first
// goes to its end inside the gap, which shows what B does there; then B stops
// in turn before each of those operations that concern a file A also uses.
// Stopping B anywhere else is the same case as stopping it before the next
// such operation, as B's operations on its own input and outputs give A
// nothing to see. So a scratch file that a run lets go of at any moment
// before it deletes it shows as a case in which the other run takes the file
// in that gap. Pairs of different converters run in both orders, so each is
// once the one that is held up.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "afmsubst/settings.h"
#include "afmwidth/settings.h"
#include "common/disk.h"
#include "common/frame.h"
#include "dialogmod/settings.h"
#include "encvector/settings.h"
#include "tests/support/files.h"
#include "tests/support/hooked_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"

namespace xy::test {
namespace {

constexpr const char* kStructureFile = "tmp_sa1.dbf";

// A disk operation of a run, as its disk's hook saw it.
struct Step {
  int run;  // 0 for A, 1 for B
  std::string operation;
  std::string name;
};

// Lets the runs of a case move one at a time: a run goes on only while it has
// the turn and operations left.
class Stepper {
 public:
  static constexpr long kToTheEnd = -1;

  // Called by run `r` before each of its disk operations.
  void before_operation(int r, const char* operation, const std::string& name) {
    std::unique_lock<std::mutex> lock(mutex_);
    wait_for_turn(lock, r);
    if (budget_ > 0) --budget_;
    steps_.push_back({r, operation, name});
  }

  // Called by run `r` before it starts: it waits for its first turn.
  void before_start(int r) {
    std::unique_lock<std::mutex> lock(mutex_);
    wait_for_turn(lock, r);
  }

  void ended(int r) {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_[r] = true;
    stepper_waits_.notify_one();
  }

  // Lets run `r` do `operations` disk operations (kToTheEnd: all it has) and
  // returns once it stands before the next one or has ended. True when it
  // ended.
  bool go(int r, long operations) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_ = r;
    budget_ = operations;
    run_waits_[r].notify_one();
    // Nothing here waits for anything but the other run's turn, so a run
    // that does not come back has hung.
    if (!stepper_waits_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return ended_[r] || (budget_ == 0 && parked_[r]); })) {
      std::fprintf(stderr, "run %c hangs; operations so far:\n%s", r == 0 ? 'A' : 'B',
                   trace().c_str());
      std::abort();
    }
    turn_ = -1;
    return ended_[r];
  }

  // Every operation so far, in order. Read while both runs stand still.
  const std::vector<Step>& steps() const { return steps_; }

  std::string trace() const {
    std::string text;
    for (const Step& s : steps_) {
      text += (s.run == 0 ? "A " : "B ") + s.operation + " " + s.name + "\n";
    }
    return text;
  }

 private:
  void wait_for_turn(std::unique_lock<std::mutex>& lock, int r) {
    if (turn_ == r && budget_ != 0) return;
    parked_[r] = true;
    stepper_waits_.notify_one();
    run_waits_[r].wait(lock, [&] { return turn_ == r && budget_ != 0; });
    parked_[r] = false;
  }

  std::mutex mutex_;
  std::condition_variable stepper_waits_;  // for a run to stop or end
  std::condition_variable run_waits_[2];   // for the run's turn
  int turn_ = -1;
  long budget_ = 0;
  bool parked_[2] = {false, false};
  bool ended_[2] = {false, false};
  std::vector<Step> steps_;
};

struct Party {
  const char* program;
  ConverterSettings (*settings)();
  std::string input;     // its name in the directory
  std::string contents;  // what it holds
};

// The scratch files that a run of the converter makes.
std::set<std::string> scratch_files(const Party& p) {
  const ConverterSettings s = p.settings();
  std::set<std::string> names(s.scratch_files.begin(), s.scratch_files.end());
  names.insert(kStructureFile);
  return names;
}

struct Outcome {
  int status = -1;
  std::string console;
  std::string error_output;
  std::size_t alerts = 0;
};

// A thread that carries out one job at a time, kept for many cases: starting
// a thread costs more than a whole run of a converter on a small input.
class Worker {
 public:
  Worker() : thread_([this] { work(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      leaving_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void start(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    changed_.notify_all();
  }

  // Waits until the job has returned.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !job_; });
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return leaving_ || job_; });
      if (leaving_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool leaving_ = false;
  std::thread thread_;  // last: starts once the rest is there
};

// One run of a party, on `worker`, moving when `stepper` lets it. The disk
// and the runtime are the run's own.
class SteppedRun {
 public:
  SteppedRun(const Party& party, Stepper& stepper, int r, Worker& worker)
      : disk_(*real_,
              [&stepper, r](const char* op, const std::string& name) {
                stepper.before_operation(r, op, name);
              }),
        runtime_(disk_),
        worker_(worker) {
    worker_.start([this, &party, &stepper, r] {
      stepper.before_start(r);
      status_ = convert(party.settings(), {party.input}, runtime_.rt);
      stepper.ended(r);
    });
  }
  ~SteppedRun() { worker_.wait(); }
  SteppedRun(const SteppedRun&) = delete;
  SteppedRun& operator=(const SteppedRun&) = delete;

  // After the stepper let the run go to its end.
  Outcome finish() {
    worker_.wait();
    return {status_, runtime_.console.text, runtime_.error_output.text,
            runtime_.alert.shown.size()};
  }

 private:
  std::unique_ptr<Disk> real_ = make_system_disk();
  HookedDisk disk_;
  TestRuntime runtime_;
  Worker& worker_;
  int status_ = -1;
};

// Everything in the current directory, by name.
std::map<std::string, std::string> directory_contents() {
  std::map<std::string, std::string> files;
  for (const std::string& name : list_dir(".")) files[name] = read_file(name);
  return files;
}

// An empty directory but for the inputs of the parties.
void start_afresh(const std::vector<const Party*>& parties) {
  for (const std::string& name : list_dir(".")) std::remove(name.c_str());
  for (const Party* p : parties) write_file(p->input, p->contents);
}

// A run on its own in a clean directory.
struct Solo {
  Outcome outcome;
  std::map<std::string, std::string> outputs;  // every file it leaves but its input
  std::set<std::string> names;                 // of the files it touches
  long operations = 0;
};

Solo run_alone(const Party& p, Worker& worker) {
  start_afresh({&p});
  Stepper stepper;
  SteppedRun run(p, stepper, 0, worker);
  stepper.go(0, Stepper::kToTheEnd);
  Solo solo;
  solo.outcome = run.finish();
  solo.operations = static_cast<long>(stepper.steps().size());
  for (const Step& step : stepper.steps()) solo.names.insert(step.name);
  solo.outputs = directory_contents();
  solo.outputs.erase(p.input);
  EXPECT_EQ(solo.outcome.status, 0) << p.program << ": " << visible(solo.outcome.error_output);
  for (const std::string& scratch : scratch_files(p)) {
    EXPECT_EQ(solo.outputs.count(scratch), 0u) << p.program << " left " << scratch;
  }
  return solo;
}

// The handler's message for a file that another run holds: the failing
// operation's error line with the file and the sharing violation, then the
// routines.
const std::regex kHeldByAnother(
    R"(^\r\nError [A-Z]+/[0-9]+  [A-Za-z ]+: (\S+) \(DOS Error 32\)\r\nCalled from )");

// Checks one run of a case; `others_scratch` are the scratch files of the
// other run, the only files this run may meet held. Returns the failures.
std::string check_run(const Outcome& o, const Solo& solo,
                      const std::set<std::string>& others_scratch,
                      const std::map<std::string, std::string>& left) {
  std::ostringstream failures;
  if (o.status == 0) {
    if (!o.error_output.empty())
      failures << "status 0 with error output " << visible(o.error_output) << '\n';
    if (o.console != solo.outcome.console) {
      failures << "report " << visible(o.console) << " instead of " << visible(solo.outcome.console)
               << '\n';
    }
    for (const auto& [name, bytes] : solo.outputs) {
      auto it = left.find(name);
      if (it == left.end()) {
        failures << "status 0 without " << name << '\n';
      } else if (it->second != bytes) {
        failures << "status 0 with " << name << " = " << visible(it->second) << " instead of "
                 << visible(bytes) << '\n';
      }
    }
    return failures.str();
  }
  std::smatch m;
  if (o.status != 1 || o.alerts != 1 || !std::regex_search(o.error_output, m, kHeldByAnother)) {
    failures << "status " << o.status << ", " << o.alerts << " alerts, error output "
             << visible(o.error_output) << '\n';
  } else if (others_scratch.count(m[1]) == 0) {
    failures << "failed on " << m[1] << ", which the other run never holds\n";
  }
  return failures.str();
}

// What may be in the directory after both runs: the inputs as they were, the
// outputs of both, and the scratch files of a run that failed.
std::string check_directory(const std::vector<const Party*>& parties,
                            const std::vector<Outcome>& outcomes, const std::vector<Solo>& solos,
                            const std::map<std::string, std::string>& left) {
  std::ostringstream failures;
  std::set<std::string> allowed;
  for (std::size_t k = 0; k < parties.size(); ++k) {
    const Party& p = *parties[k];
    allowed.insert(p.input);
    auto input = left.find(p.input);
    if (input == left.end() || input->second != p.contents) {
      failures << "input " << p.input << " damaged or gone\n";
    }
    for (const auto& output : solos[k].outputs) allowed.insert(output.first);
    if (outcomes[k].status != 0) {
      for (const std::string& scratch : scratch_files(p)) allowed.insert(scratch);
    }
  }
  for (const auto& file : left) {
    if (allowed.count(file.first) == 0) failures << "left " << file.first << '\n';
  }
  return failures.str();
}

struct PairCase {
  const char* label;
  Party a, b;
};

std::ostream& operator<<(std::ostream& os, const PairCase& c) { return os << c.label; }

class InterleavedRuns : public testing::TestWithParam<PairCase> {};

// One case: A does i operations, B does j (or all it has), then A goes to
// its end, then B.
struct Case {
  std::vector<Outcome> outcomes;
  std::map<std::string, std::string> left;  // the directory afterwards
  std::vector<Step> gap;                    // what B did while A stood still
  std::string trace;
};

Case run_case(const PairCase& c, Worker (&workers)[2], long i, long j) {
  start_afresh({&c.a, &c.b});
  Stepper stepper;
  SteppedRun run_a(c.a, stepper, 0, workers[0]);
  SteppedRun run_b(c.b, stepper, 1, workers[1]);
  stepper.go(0, i);
  const std::size_t gap_start = stepper.steps().size();
  stepper.go(1, j);
  Case result;
  result.gap.assign(stepper.steps().begin() + static_cast<long>(gap_start), stepper.steps().end());
  stepper.go(0, Stepper::kToTheEnd);
  stepper.go(1, Stepper::kToTheEnd);
  result.outcomes = {run_a.finish(), run_b.finish()};
  result.left = directory_contents();
  result.trace = stepper.trace();
  return result;
}

// Where B stops in the gap matters only before an operation on a file that A
// also uses: an operation on one of B's own files (its input, its outputs)
// gives A nothing to see, so B stopping just before it or just after it makes
// the same case. (The listing of the directory at the start of a run only
// looks for the run's own input.) These are the j worth taking, from what B
// does in the gap when it goes to its end there.
std::vector<long> stops_in_the_gap(const std::vector<Step>& gap,
                                   const std::set<std::string>& a_files) {
  std::vector<long> stops;
  for (std::size_t k = 0; k < gap.size(); ++k) {
    if (!gap[k].name.empty() && a_files.count(gap[k].name) != 0) {
      stops.push_back(static_cast<long>(k));
    }
  }
  return stops;
}

TEST_P(InterleavedRuns, EachRunEndsAsAloneOrFailsVisibly) {
  const PairCase& c = GetParam();
  const std::vector<const Party*> parties = {&c.a, &c.b};
  ScopedTempDirEnter dir(memory_temp_root());
  Worker workers[2];
  const std::vector<Solo> solos = {run_alone(c.a, workers[0]), run_alone(c.b, workers[1])};
  const std::vector<std::set<std::string>> scratch = {scratch_files(c.a), scratch_files(c.b)};
  ASSERT_FALSE(HasFailure());

  constexpr int kReportedCases = 3;  // failing cases shown in full
  int failing_cases = 0;
  int cases = 0;
  int failed_runs[2] = {0, 0};
  auto check = [&](long i, long j, const Case& k) {
    ++cases;
    std::string failures;
    for (int r = 0; r < 2; ++r) {
      if (k.outcomes[r].status != 0) ++failed_runs[r];
      const std::string f = check_run(k.outcomes[r], solos[r], scratch[1 - r], k.left);
      if (!f.empty())
        failures += std::string(r == 0 ? "A" : "B") + " (" + parties[r]->program + "): " + f;
    }
    failures += check_directory(parties, k.outcomes, solos, k.left);
    if (failures.empty()) return;
    ++failing_cases;
    ADD_FAILURE() << "A " << c.a.program << " stopped after " << i << " operations, B "
                  << c.b.program << " did "
                  << (j == Stepper::kToTheEnd ? "all its" : std::to_string(j))
                  << " operations in the gap:\n"
                  << failures << "operations in order:\n"
                  << k.trace;
  };

  for (long i = 0; i <= solos[0].operations && failing_cases < kReportedCases; ++i) {
    // B goes to its end in the gap: the case with the largest j, and what B
    // does in the gap with any smaller j, since A stands still meanwhile.
    const Case whole_gap = run_case(c, workers, i, Stepper::kToTheEnd);
    check(i, Stepper::kToTheEnd, whole_gap);
    for (long j : stops_in_the_gap(whole_gap.gap, solos[0].names)) {
      if (failing_cases >= kReportedCases) break;
      check(i, j, run_case(c, workers, i, j));
    }
  }
  std::printf("[          ] %d cases; A %s failed in %d, B %s in %d\n", cases, c.a.program,
              failed_runs[0], c.b.program, failed_runs[1]);
}

// Each pair shares scratch files: the structure file always, the AFM work
// table for the AFM converters, Molvent's index for two Molvent runs. Each
// run has an input of its own, so that no two runs write the same output.
const Party kTarnisk = {"tarnisk", tarnisk_settings, "a.afm",
                        crlf_lines({"C 65 ; WX 722 ; N A ;", "C 161 ; WX 333 ; N exclamdown ;"})};
const Party kMolvent = {"molvent", molvent_settings, "b.afm",
                        crlf_lines({"C 32 ; WX 250 ; N space ;", "C 97 ; WX 444 ; N a ;"})};
const Party kPelvaro = {"pelvaro", pelvaro_settings, "c.afm",
                        crlf_lines({"C 66 ; WX 667 ; N B ;", "C 92 ; WX 278 ; N backslash ;"})};
const Party kOtherMolvent = {"molvent", molvent_settings, "d.afm",
                             crlf_lines({"C 65 ; WX 722 ; N A ;", "C 66 ; WX 667 ; N B ;"})};
const Party kBrisvaj = {"brisvaj", brisvaj_settings, "e.enx", crlf_lines({"Adieresis 142"})};
const Party kFenwopt = {"fenwopt", fenwopt_settings, "f.dlx",
                        crlf_lines({"065 A", "142 Adieresis"})};

INSTANTIATE_TEST_SUITE_P(Pairs, InterleavedRuns,
                         testing::Values(PairCase{"TarniskThenMolvent", kTarnisk, kMolvent},
                                         PairCase{"MolventThenTarnisk", kMolvent, kTarnisk},
                                         PairCase{"PelvaroThenTarnisk", kPelvaro, kTarnisk},
                                         PairCase{"MolventThenMolvent", kMolvent, kOtherMolvent},
                                         PairCase{"BrisvajThenFenwopt", kBrisvaj, kFenwopt},
                                         PairCase{"FenwoptThenBrisvaj", kFenwopt, kBrisvaj}),
                         [](const testing::TestParamInfo<PairCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace xy::test
