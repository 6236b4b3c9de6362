// The program's simulated run (VANTREL_SIMULATE) as a function: the
// simulated collector through the driver, the worker and the real handler
// into the live group's columns that the application services built, in
// stepped time, and the rows it prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SensorTableSupport.h"
#include "app/GlobalObjects.h"
#include "app/main/SimulateRun.h"
#include "data/DataManager.h"
#include "platform/afx/Clock.h"

using namespace sensortest;

namespace {

class SimulateRunTest : public SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    ClockUseStepped(1'000'000);
    RegisterSerialClasses();
    theCollectManager.Reset();
    theCollectManager.m_bAutoIdentify = TRUE;
    theCollectManager.Initialize();
  }
  void TearDown() override {
    theCollectManager.Reset();
    theDataManager.RemoveAll();
    ClockUseWall();
    SensorTableTest::TearDown();
  }
  // What RunSimulation printed on its output, line by line (its errors in
  // `errors` when given).
  std::vector<std::string> Run(const std::string& value, double seconds, int* code,
                               std::vector<std::string>* errors = nullptr, double rate = 0.0) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    *code = RunSimulation(value, seconds, out, err, rate);
    std::vector<std::string> lines = Lines(out);
    std::vector<std::string> errLines = Lines(err);
    if (errors != nullptr) *errors = errLines;
    return lines;
  }
  static std::vector<std::string> Lines(std::FILE* file) {
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    std::fclose(file);
    return lines;
  }
};

TEST_F(SimulateRunTest, ThreeSecondsArePrintedRowByRowFromTheLiveColumns) {
  int code = -1;
  const std::vector<std::string> lines = Run("1", 3.0, &code);
  EXPECT_EQ(code, 0);
  std::ostringstream all;
  for (const std::string& l : lines) all << l << "\n";
  SCOPED_TRACE(all.str());
  // Header lines, the column titles, the rows, the count.
  std::size_t at = 0;
  double rate = 0.0;
  while (at < lines.size() && std::sscanf(lines[at].c_str(),
                                          "sensors identified: %*d; rate %lf", &rate) != 1)
    ++at;
  ASSERT_LT(at, lines.size());
  EXPECT_NE(lines[0].find("simulated collector: "), std::string::npos);
  ASSERT_GT(rate, 0.0);
  ++at;
  ASSERT_LT(at, lines.size());
  // "t/s" and the voltage and temperature sensors' columns.
  std::istringstream titles(lines[at]);
  std::vector<std::string> words;
  for (std::string w; titles >> w;) words.push_back(w);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], "t/s");
  ++at;
  // The span times the rate plus the row at time zero, on the rate's grid.
  const int expected = static_cast<int>(std::lround(3.0 * rate)) + 1;
  ASSERT_EQ(lines.size(), at + expected + 1);
  for (int r = 0; r < expected; ++r) {
    double t = -1.0, a = 0.0, b = 0.0;
    ASSERT_EQ(std::sscanf(lines[at + r].c_str(), "%lf %lf %lf", &t, &a, &b), 3) << r;
    EXPECT_NEAR(t, r / rate, 1e-4) << r;
  }
  int rows = 0;
  double first = -1.0, last = -1.0, step = -1.0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d rows recorded, t %lf to %lf s, step %lf s", &rows,
                        &first, &last, &step),
            4);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(first, 0.0);
  EXPECT_NEAR(last, 3.0, 1e-4);
  EXPECT_NEAR(step, 1.0 / rate, 1e-4);
  EXPECT_FALSE(theCollectManager.GetCollector().IsOpen());
  EXPECT_EQ(theCollectManager.GetCollector().GetWorkerCount(), 0);
}

// A high-speed rate asked for: two voltage sensors at 12500 points per
// second each for 0.1 s are collected in the collector's buffer, 1251 rows
// 80 microseconds apart, the last at 0.1 s.
TEST_F(SimulateRunTest, AHighSpeedRateRecordsThroughTheBuffer) {
  int code = -1;
  const std::vector<std::string> lines = Run("1,1", 0.1, &code, nullptr, 12500.0);
  EXPECT_EQ(code, 0);
  ASSERT_FALSE(lines.empty());
  int rows = 0;
  double first = -1.0, last = -1.0, step = -1.0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d rows recorded, t %lf to %lf s, step %lf s", &rows,
                        &first, &last, &step),
            4)
      << lines.back();
  EXPECT_EQ(rows, 1251);
  EXPECT_EQ(first, 0.0);
  EXPECT_NEAR(last, 0.1, 1e-9);
  EXPECT_NEAR(step, 8e-5, 1e-9);
}

TEST_F(SimulateRunTest, AValueThatIsNoListOfTypesIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"1,x", "VANTREL_SIMULATE: \"1,x\" is not a list of sensor type codes"},
      {"2:swing", "VANTREL_SIMULATE: \"2:swing\": sensor type 2 has no shape \"swing\" (cart, fence, pendulum, ball)"},
  };
  for (const auto& [value, error] : cases) {
    SCOPED_TRACE(value);
    int code = -1;
    std::vector<std::string> errors;
    const std::vector<std::string> lines = Run(value, 3.0, &code, &errors);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(errors, std::vector<std::string>{error});
  }
}

}  // namespace
