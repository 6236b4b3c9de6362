// The report's text over paragraphs nested 5,000, 10,000 and 20,000 deep
// (the three sizes show the growth): the title's replacement, with no
// placeholder to find, and a picture pasted, which then goes to the end.
// Goal: linear, a few milliseconds at 20,000.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/report/OdtDocument.h"

namespace {

COdtDocument NestedReport(int depth) {
  std::string content = "<office:document-content xmlns:text=\"t\"><office:body><office:text>";
  for (int k = 0; k < depth; ++k) content += "<text:p>x";
  for (int k = 0; k < depth; ++k) content += "</text:p>";
  content += "</office:text></office:body></office:document-content>";
  COdtDocument doc;
  doc.SetEntry("mimetype", "application/vnd.oasis.opendocument.text");
  doc.SetEntry("content.xml", content);
  doc.SetEntry("META-INF/manifest.xml", "<manifest:manifest>\n</manifest:manifest>");
  return doc;
}

// A PNG header of 4 x 4 pixels: all the insertion reads of it.
std::string SmallPng() {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0", 33);
  return png;
}

void BM_ReplaceTitleInNestedParagraphs(benchmark::State& state) {
  const COdtDocument report = NestedReport(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    COdtDocument doc = report;
    benchmark::DoNotOptimize(doc.ReplaceText("<实验名称>", "Lab 1"));
  }
}
BENCHMARK(BM_ReplaceTitleInNestedParagraphs)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PastePictureInNestedParagraphs(benchmark::State& state) {
  const COdtDocument report = NestedReport(static_cast<int>(state.range(0)));
  const std::string png = SmallPng();
  for (auto _ : state) {
    COdtDocument doc = report;
    benchmark::DoNotOptimize(doc.InsertPicture("实验结果、数据分析", png));
  }
}
BENCHMARK(BM_PastePictureInNestedParagraphs)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
