// The rules behind the experiment's information dialog (CDlgFileInfo),
// window-free so that tests check them by table: the byte limits of the
// information block's fields, counted in the Chinese code page as the file
// stores them, the characters that page cannot hold, the password check,
// and what the dialog reads from and writes back to the document.
#pragma once
#include <cstddef>
#include <string>

#include "platform/afx/WinTypes.h"

// The fields' limits in code-page bytes, each leaving room for the
// terminating zero of its field (128, 64, 64 and 36 bytes); 0 is no limit.
constexpr std::size_t kFileInfoNameLimit = 127;
constexpr std::size_t kFileInfoExperimenterLimit = 63;
constexpr std::size_t kFileInfoClassLimit = 63;
constexpr std::size_t kFileInfoEquipmentLimit = 0;
constexpr std::size_t kFileInfoPasswordLimit = 32;

// A text made to fit its field.
struct TFittedText {
  std::string strText;     // what the field keeps
  BOOL bCut = FALSE;       // characters past the limit were dropped
  std::string strRefused;  // the characters the code page cannot hold, dropped
};
// `utf8` without the characters the code page cannot hold, then cut back
// to the last whole character within `limit` bytes (0: no limit). An input
// method's commit or a paste arrives whole, so the cut may drop several
// characters at once.
TFittedText FitFieldText(const std::string& utf8, std::size_t limit);

// The texts the dialog edits, as the document holds them.
struct TFileInfoTexts {
  std::string strName;
  std::string strExperimenter;
  std::string strClass;
  std::string strEquipment;
  bool operator==(const TFileInfoTexts&) const = default;
};

// The experiment document as the dialog sees it. The document implements
// it; tests stand in their own.
class IFileInfoDocument {
 public:
  virtual ~IFileInfoDocument() = default;
  virtual TFileInfoTexts GetFileInfo() = 0;
  virtual void SetFileInfo(const TFileInfoTexts& texts) = 0;
  // The lock password (its digest is the document's business).
  virtual void SetPassword(const std::string& password) = 0;
  // The unlocked flag: FALSE lets the texts be read, not changed.
  virtual BOOL IsUnlocked() = 0;
};

// The document as the property command hands it to the dialog: every call
// passed on, and whether the dialog changed a text or set a password, so
// the command can mark the document modified (a new name or password must
// not be lost on close without the save question).
class CFileInfoChangeWatch : public IFileInfoDocument {
 public:
  explicit CFileInfoChangeWatch(IFileInfoDocument& doc) : m_doc(doc) {}
  TFileInfoTexts GetFileInfo() override { return m_doc.GetFileInfo(); }
  void SetFileInfo(const TFileInfoTexts& texts) override;
  void SetPassword(const std::string& password) override;
  BOOL IsUnlocked() override { return m_doc.IsUnlocked(); }
  BOOL IsChanged() const { return m_bChanged; }

 private:
  IFileInfoDocument& m_doc;
  BOOL m_bChanged = FALSE;
};

// What the dialog ends with.
struct TFileInfoResult {
  TFileInfoTexts texts;
  BOOL bChangePassword = FALSE;
  std::string strPassword;
  std::string strConfirm;
};

// OK's password check: FALSE (string 470, the dialog stays) when the
// change-password flag is set and the two entries differ.
BOOL PasswordsAgree(const TFileInfoResult& result);

// OK's copy back: the texts always, the password only when the flag is
// set (an empty pair of entries gives an empty password).
void ApplyFileInfo(IFileInfoDocument& doc, const TFileInfoResult& result);
