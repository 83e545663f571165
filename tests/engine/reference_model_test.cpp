/*
 * Pins the reference model down with worked programs, then holds the engine to it. The later tests
 * give a program to both sides, either through CompareEngineWithModel or through a browse and a
 * convert of a file, where the browsed result is carried into the convert request. The programs
 * are the seed corpus and generated ones from a fixed seed, so a failure comes back on the next
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "nc_pipeline.h"
#include "nc_program_generator.h"
#include "outcome_words.h"
#include "reference_model.h"
#include "test_support.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using namespace std::string_literals;
using test::Crlf;
namespace model = test::model;

// Hand-worked programs that pin the model itself down, so that the engine
// and the model cannot agree on a wrong answer.
struct WorkedExample {
  const char* name;
  std::string program;
  std::string toolParam;
  // The bytes from the first G00Z to the next CR LF. A lone LF does not end them, so the value can
  // span lines.
  std::string safeHeight;
  unsigned liftCount;
  std::string output;  // with the tool-parameter line removed; "" when not written
};

TEST(ReferenceModel, FollowsTheWorkedExamples) {
  const std::string gbk = "\xC6\xBD\xB5\xD7\xB5\xB6";  // 平底刀
  // The lift pattern is G00Z, the height, CR LF and Z: 4 + 253 + 2 + 1 = 260 bytes, the longest
  // still matched. One more 9 makes 261, and the model then counts no lift and writes nothing.
  const std::string far(253, '9');
  // A lift is replaced, from its G00Z through the Z of the next line, by one apostrophe, so
  // G00Z50. and Z2. become '2. on a single line. A G00Z50. followed by X1.Y1. is no lift and
  // stays.
  const WorkedExample examples[] = {
      {"first rapid is no lift",
       Crlf({"T0 (D6)", "G00Z50.", "X1.Y1.", "Z2.", "G01Z-1.F300", "G00Z50.", "Z2."}), "T0 (D6)",
       "50.", 1, Crlf({"G00Z50.", "X1.Y1.", "Z2.", "G01Z-1.F300", "'2."})},
      {"second of two rapids", Crlf({"G00Z50.", "G00Z50.", "Z2."}), "", "50.", 1,
       Crlf({"G00Z50.", "'2."})},
      {"two lifts", Crlf({"G00Z50.", "Z2.", "X1.", "G00Z50.", "Z2."}), "", "50.", 2,
       Crlf({"'2.", "X1.", "'2."})},
      {"unclosed comment stays", Crlf({"T0 (D6", "G00Z5", "Z1."}), "", "5", 1,
       Crlf({"T0 (D6", "'1."})},
      {"no rapid", Crlf({"T0 (D6)", "X1."}), "T0 (D6)", "", 0, Crlf({"X1."})},
      {"empty safe height", Crlf({"G00Z", "Z1."}), "", "", 1, "'1.\r\n"},
      {"safe height runs to a later CR LF", "G00Z5\nZ1.\nG00Z5\r\nZ2.", "", "5\nZ1.\nG00Z5", 1,
       "'2."},
      {"no CR LF after the first rapid", "G00Z5\nZ1.\n", "", "", 0, ""},
      {"lift Z is the last byte", "G00Z5\r\nX1.\r\nG00Z5\r\nZ", "", "5", 1, "G00Z5\r\nX1.\r\n'"},
      {"comment at the start, Chinese", Crlf({"T0 (" + gbk + ")", "G00Z5", "Z1."}),
       "T0 (" + gbk + ")", "5", 1, "'1.\r\n"},
      {"comment ends the data", "G00Z5\r\nZ1.\r\nT0 (D6)", "T0 (D6)", "5", 1, "'1.\r\n"},
      {"comment then a lone CR", "T0 (D6)\rX1.\r\n", "T0 (D6)", "", 0, "X1.\r\n"},
      {"comment then a lone LF", "T0 (D6)\nX1.\r\n", "T0 (D6)", "", 0, "X1.\r\n"},
      // A run that shares its line with other text stays whole.
      {"comment then text", "T0 (D6) M6\r\n", "T0 (D6)", "", 0, ""},
      {"text then comment", "M6 T0 (torch tool)\r\nG43 (apply tool offsets)\r\n", "T0 (torch tool)",
       "", 0, ""},
      {"comment after a lone CR, then the end", "X1.\rT0 (D6)", "T0 (D6)", "", 0, "X1.\r"},
      {"0xFF bytes dropped, zero bytes kept", "T0 (D6)\r\nX\xFF\xB5\xFFY\0Z\r\n"s, "T0 (D6)", "", 0,
       "X\xB5Y\0Z\r\n"s},
      {"pattern of 260 bytes", Crlf({"G00Z" + far, "Z1."}), "", far, 1, "'1.\r\n"},
      {"pattern of 261 bytes refused", Crlf({"G00Z" + far + "9", "Z1."}), "", far + "9", 0, ""},
  };
  for (const WorkedExample& e : examples) {
    SCOPED_TRACE(e.name);
    const model::Analysis analysis = model::Analyse(e.program);
    EXPECT_EQ(analysis.toolParam, e.toolParam);
    EXPECT_EQ(analysis.safeHeight, e.safeHeight);
    EXPECT_EQ(analysis.liftPattern, "G00Z" + e.safeHeight + "\r\nZ");
    EXPECT_EQ(analysis.liftCount, e.liftCount);
    const model::Conversion conversion = model::Convert(e.program, analysis, true, "P");
    EXPECT_EQ(conversion.written, !e.output.empty());
    // An unwritten conversion must hand the program back byte for byte, even where a tool
    // parameter was found but shares its line with M6.
    EXPECT_EQ(conversion.program, e.output.empty() ? e.program : e.output);
  }
}

TEST(ReferenceModel, FindsMatchesInsideFailedPartialMatches) {
  // The match begun at 0 fails on the second a, and the search must take up again at that very
  // byte rather than behind it.
  EXPECT_EQ(model::Find("aab", "ab", 0), 1u);
  EXPECT_EQ(model::Find("aab", "ab", 2), model::kNotFound);
  // An empty pattern is not found, unlike with std::string::find, which would return 0.
  EXPECT_EQ(model::Find("aab", "", 0), model::kNotFound);
  // The first G00Z10. and its CR LF take 9 bytes and are followed by G, so the match starts at the
  // second one, at 9.
  EXPECT_EQ(model::Find(Crlf({"G00Z10.", "G00Z10.", "Z"}), "G00Z10.\r\nZ", 0), 9u);
}

TEST(ReferenceModel, SpeaksTheMessagesInOrder) {
  const model::Analysis none = model::Analyse("X1.\r\n");
  EXPECT_EQ(model::Convert("X1.\r\n", none, true, "P").messages,
            (std::vector<std::string>{texts::kNoLifts, texts::kNoToolParam}));
  EXPECT_EQ(model::Convert("X1.\r\n", none, false, "P").messages,
            std::vector<std::string>{texts::kNoLifts});
  // Removing the tool comment alone counts as a conversion, yet the note about missing lifts is
  // still said first.
  const std::string tool = "T0 (D6)\r\nX1.\r\n";
  EXPECT_EQ(model::Convert(tool, model::Analyse(tool), true, "D:\\jobs\\part.nc").messages,
            (std::vector<std::string>{texts::kNoLifts, "文件D:\\jobs\\part.nc已转换"}));
}

std::vector<std::string> SeedCorpus() {
  return test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
}

std::vector<std::string> RandomPrograms(std::size_t count) {
  // Each call starts from the same seed, so the 600 programs drawn for the pipeline test are the
  // first 600 of the 3000 compared directly.
  test::Random random(20240611);
  std::vector<std::string> programs;
  for (std::size_t i = 0; i < count; ++i) {
    programs.push_back(i % 2 ? test::GcodeSoup(random, random.Below(400))
                             : test::CamLikeProgram(random, random.Below(60)));
  }
  return programs;
}

TEST(EngineAgainstModel, SeedCorpus) {
  const std::vector<std::string> programs = SeedCorpus();
  // Without this an empty corpus would let the loop pass with nothing compared.
  ASSERT_FALSE(programs.empty()) << "no seed programs found";
  test::TempDir dir(test::TempDir::kMemory);
  for (const std::string& program : programs) {
    EXPECT_EQ(test::CompareEngineWithModel(dir.Path(), program), "") << test::Printable(program);
  }
}

TEST(EngineAgainstModel, PseudoRandomPrograms) {
  test::TempDir dir(test::TempDir::kMemory);
  for (const std::string& program : RandomPrograms(3000)) {
    const std::string diff = test::CompareEngineWithModel(dir.Path(), program);
    ASSERT_EQ(diff, "") << test::Printable(program, 2000);
  }
}

// Browse and convert as every front end runs them, against the model's
// messages (in the dialog's words), program and working copy.
// `use`: the working copy stays private and is marked itself, as zarvel-cli
// --keep-temp has it; else it is placed at FILE.temp and deleted, or a copy
// of it is marked, as the dialog has it.
void ExpectPipelineMatchesModel(const std::string& dir, const std::string& program,
                                bool removeToolParam, WorkingCopy use) {
  const bool deleteWorkingCopy = use == WorkingCopy::kShownThenDeleted;
  const std::string path = dir + "/part.nc";
  const std::string tempPath = path + ".temp";
  test::WriteFile(path, program);
  LocalFileSystem fs;
  BrowseRequest browse{path, tempPath};
  browse.workingCopy = use;
  const BrowseOutcome browsed = BrowseNcProgram(fs, browse);
  // A failure here leaves only this function; the calling loop has to ask HasFailure to stop.
  ASSERT_EQ(browsed.status, JobStatus::kAnalysed);
  const model::Analysis analysis = model::Analyse(program);
  EXPECT_EQ(browsed.program.analysis.liftCount, analysis.liftCount);

  ConvertRequest request;
  request.program = browsed.program;
  request.removeToolParam = removeToolParam;
  request.workingCopy = use;
  const ConvertOutcome outcome = ConvertNcProgram(fs, request);
  const model::Conversion expected = model::Convert(program, analysis, removeToolParam, path);
  EXPECT_EQ(outcome.status,
            expected.written ? JobStatus::kConverted : JobStatus::kNothingToConvert);
  std::vector<std::string> said;
  for (const Note& note : outcome.notes) said.push_back(NoteText(note));
  if (outcome.status == JobStatus::kConverted) said.push_back(ConvertedMessage(path));
  EXPECT_EQ(said, expected.messages);
  EXPECT_EQ(test::Printable(test::ReadFile(path), 4000), test::Printable(expected.program, 4000));
  if (deleteWorkingCopy) {
    EXPECT_FALSE(test::Exists(tempPath));
  } else {
    EXPECT_EQ(test::ReadFile(tempPath), expected.workingCopy);
  }
  for (const std::string& name : test::ListDir(dir)) {
    EXPECT_TRUE(name == "part.nc" || name == "part.nc.temp") << name;
  }
  // The folder serves the next program too, and a left-over copy could pass for the one that run
  // should make.
  fs.Remove(tempPath);
}

TEST(EngineAgainstModel, BrowseAndConvertPipeline) {
  std::vector<std::string> programs = SeedCorpus();
  for (std::string& program : RandomPrograms(600)) {
    if (!program.empty()) programs.push_back(std::move(program));
  }
  test::TempDir dir(test::TempDir::kMemory);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(test::Printable(programs[i]));
    // Of each five programs the first two use a private copy; of the others, those with an index
    // divisible by 3 have it deleted and the rest have it marked. So 5 is private, 3 deleted and 4
    // marked. Together with the tool removal on even indexes, each pairing comes up within 30
    // programs.
    const WorkingCopy use = i % 5 < 2    ? WorkingCopy::kPrivateThenMarked
                            : i % 3 == 0 ? WorkingCopy::kShownThenDeleted
                                         : WorkingCopy::kShownThenMarked;
    ExpectPipelineMatchesModel(dir.Path(), programs[i], i % 2 == 0, use);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zarvel
