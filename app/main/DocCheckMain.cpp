// vantrel_doccheck: opens experiment files the way the program does (the
// document in a hidden main frame) and writes each back into memory:
//   vantrel_doccheck FILE...     "ok" when the bytes are the file's,
//                                "ok (rewritten)" when they differ, or the
//                                error; exit code 1 when any failed
//   vantrel_doccheck --new FILE  saves a fresh experiment to FILE through
//                                the document's save (the program's path)
// It needs a display (the pages are windows); the log is not opened.
#include <wx/app.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubWxApp.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/RegularFile.h"
#include "platform/afx/TextCodec.h"

namespace {

// What the document would have shown in a message box, kept to print.
class CCollectedMessages : public IMessageService {
 public:
  int Show(const std::string& text, UINT type) override {
    m_texts.push_back(text);
    return DefaultAnswer(type);
  }
  std::string TakeText() {
    std::string all;
    for (const std::string& t : m_texts) all += (all.empty() ? "" : "; ") + t;
    m_texts.clear();
    for (char& c : all)
      if (c == '\n') c = ' ';
    return all;
  }

 private:
  std::vector<std::string> m_texts;
};

bool ReadAll(const std::string& path, std::vector<BYTE>* bytes) {
  CRegularFile in(path);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s FILE...\n"
               "       %s --new FILE\n"
               "  opens each experiment file as the program does and saves it to memory;\n"
               "  --new saves a fresh experiment to FILE\n",
               program, program);
  return 2;
}

class CDocCheckApp : public CZubWxApp {
 public:
  bool OnInit() override {
    StartWindowSide(false);
    SetMessageService(&m_messages);
    RegisterSerialClasses();
    SetTextLossHandler([](const std::string&) {});
    if (!theSensorInfoTable.Load()) {
      std::fprintf(stderr, "%s\n", theSensorInfoTable.GetLoadFailureText().c_str());
      m_code = 1;
      return false;
    }
    SetAcquisitionApp(&theApp);
    theCollectManager.Initialize();
    m_frame = new CMainFrame;
    if (!m_frame->Create()) {
      std::fprintf(stderr, "the main frame cannot be made\n");
      m_code = 1;
      return false;
    }
    return true;
  }

  int OnRun() override {
    const std::string first = argv[1].utf8_str().data();
    if (first == "--new") {
      m_code = SaveNew(argv[2].utf8_str().data());
    } else {
      m_code = 0;
      for (int i = 1; i < argc; ++i)
        if (!Check(argv[i].utf8_str().data())) m_code = 1;
    }
    return m_code;
  }

  int OnExit() override {
    if (m_frame != nullptr) {
      m_frame->GetDocument()->SetModifiedFlag(FALSE);
      delete m_frame;
      m_frame = nullptr;
    }
    SetAcquisitionApp(nullptr);
    if (GetMessageService() == &m_messages) SetMessageService(nullptr);
    EndWindowSide();
    wxApp::OnExit();
    return m_code;
  }

 private:
  bool Check(const std::string& path) {
    CZubDoc& doc = *m_frame->GetDocument();
    if (!doc.OnOpenDocument(path)) {
      std::printf("%s: %s\n", path.c_str(), m_messages.TakeText().c_str());
      return false;
    }
    std::vector<BYTE> written;
    const TDocFileResult stored = doc.GetFile().StoreToBytes(doc, &written);
    if (!stored.bOk) {
      std::printf("%s: %s\n", path.c_str(), stored.GetMessage().c_str());
      return false;
    }
    std::vector<BYTE> original;
    if (!ReadAll(path, &original)) {
      std::printf("%s: %s\n", path.c_str(), LoadStr(IDS_FILE_OPEN_ERROR).c_str());
      return false;
    }
    std::printf("%s: %s\n", path.c_str(), written == original ? "ok" : "ok (rewritten)");
    return true;
  }

  int SaveNew(const std::string& path) {
    theApp.OnFileNew();
    if (!m_frame->GetDocument()->OnSaveDocument(path)) {
      std::printf("%s: %s\n", path.c_str(), m_messages.TakeText().c_str());
      return 1;
    }
    std::printf("%s: saved\n", path.c_str());
    return 0;
  }

  CCollectedMessages m_messages;
  CMainFrame* m_frame = nullptr;
  int m_code = 1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::string(argv[1]) == "--new" && argc != 3)) return Usage(argv[0]);
  wxApp::SetInstance(new CDocCheckApp);
  // OnRun's code; a start that failed (said on standard error) gives 1.
  const int result = wxEntry(argc, argv);
  return result == 0 ? 0 : 1;
}
