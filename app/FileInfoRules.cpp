#include "app/FileInfoRules.h"

#include "platform/afx/TextCodec.h"

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a byte
// that starts none, so that broken text still moves on).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

TFittedText FitFieldText(const std::string& utf8, std::size_t limit) {
  TFittedText fitted;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
    if (i + n > utf8.size()) n = utf8.size() - i;
    const std::string ch = utf8.substr(i, n);
    i += n;
    if (!IsCp936Representable(ch)) {
      fitted.strRefused += ch;
      continue;
    }
    const std::size_t width = Cp936Length(ch);
    if (fitted.bCut || (limit != 0 && bytes + width > limit)) {
      fitted.bCut = TRUE;
      continue;  // later characters may still be refused ones to report
    }
    bytes += width;
    fitted.strText += ch;
  }
  return fitted;
}

BOOL PasswordsAgree(const TFileInfoResult& result) {
  return !result.bChangePassword || result.strPassword == result.strConfirm;
}

void ApplyFileInfo(IFileInfoDocument& doc, const TFileInfoResult& result) {
  doc.SetFileInfo(result.texts);
  if (result.bChangePassword) doc.SetPassword(result.strPassword);
}

void CFileInfoChangeWatch::SetFileInfo(const TFileInfoTexts& texts) {
  if (!(texts == m_doc.GetFileInfo())) m_bChanged = TRUE;
  m_doc.SetFileInfo(texts);
}

void CFileInfoChangeWatch::SetPassword(const std::string& password) {
  // The old password is kept only as a digest: setting one counts as a
  // change.
  m_bChanged = TRUE;
  m_doc.SetPassword(password);
}
