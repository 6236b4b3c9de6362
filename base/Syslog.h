// The program's log: one global object, theSyslog, through which every
// subsystem writes time-stamped lines ("2011-3-3 9:5:7 :" and the message)
// to a text file, from the GUI thread and from the collector's worker
// thread. The file is kept open with a 16 KiB buffer, flushed once a second
// by the main frame's timer (or after every line when the flush setting is
// 0), and rotated past 10 MiB into numbered older files (zub.log1 newest).
//
// The program's own settings (file name, number of files, flush setting)
// come from the profile section "Log" (keys "FileName", "FileCount",
// "Flush"). Documents also carry log settings: they are kept and written
// back unchanged with the document, but never acted on, so a file from
// elsewhere never chooses which files the program opens, renames or
// deletes, nor turns the log off.
//
// Lines are written as the Windows program wrote them in text mode: every
// "\n" of a message is stored as "\r\n".
#pragma once
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "base/ModifiedNotifier.h"
#include "platform/afx/Object.h"
#include "platform/afx/Sync.h"
#include "platform/afx/WinTypes.h"

// The lock part (its own recursive lock) is also the serialisable object.
class CSyslog : public CModifiedNotifier, public CCriticalSection, public CObject {
  VANTREL_DECLARE_SERIAL(CSyslog)

 public:
  static constexpr int DEFAULT_FILE_COUNT = 7;
  static constexpr LONGLONG DEFAULT_FLUSH = 1000000;
  // The file is rotated once its size passes this many bytes (so at 10 MiB).
  static constexpr long long ROTATE_AFTER = 0x9FFFFF;
  // A line, prefix and message and a terminating zero, takes at most this.
  static constexpr std::size_t MAX_LINE = 1024;

  CSyslog();
  CSyslog(const CSyslog&) = delete;
  CSyslog& operator=(const CSyslog&) = delete;
  // Closes the file (flushing it).
  ~CSyslog() override;

  // Start-up: takes the program's own settings from the profile (the
  // default file is zub.log in the user's state folder, which is created
  // when missing), then Reopen.
  void Open();
  // Closes the current file and opens the path for appending (20 attempts,
  // 10 ms apart); no file when the path is empty or the file count is 0.
  void Reopen();
  // Writes one line: the local time stamp and the formatted message. Nothing
  // is added after the message. Dropped when `enabled` is FALSE, when the
  // message is empty, or when the line would need MAX_LINE bytes or more.
  // `category` is not used. Texts from files or the formula engine go in as
  // arguments, never as the format.
  void WriteLog(int category, BOOL enabled, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // The one-second timer: flushes and rotates when the file is past
  // ROTATE_AFTER; nothing when no line was ever written.
  void Flush();
  // Closes the file, shifts path + 1 .. path + (files - 2) one number up
  // (the oldest is overwritten), renames the path to path + 1 and opens an
  // empty file. With files 1 the file is only closed and reopened.
  void Rotate(int files);
  // Flushes and closes the file.
  void Close();

  // The log path a document without settings of its own is written with.
  static constexpr const char* kDocumentDefaultPath = "C:\\WINDOWS\\zub.log";

  // The document's copy of the log settings: the path as an archive string,
  // the file count as int32, the flush setting as 64 bits. Reading keeps
  // them apart from the program's own settings; writing gives back what was
  // read, byte for byte, or, when no document's settings are held, the
  // Windows program's defaults (kDocumentDefaultPath, 7 files, 1000000).
  void Serialize(CArchive& ar) override;
  // Drops the document's settings (a new, empty document), so the next
  // store writes the defaults.
  void ForgetDocumentSettings();

  // The program's own settings and state.
  std::string GetPath() const;
  int GetFileCount() const;
  LONGLONG GetFlushSetting() const;
  BOOL IsOpen() const;

  // The settings of the last document read (raw archive-string bytes, code
  // page 936, for the path).
  BOOL HasDocumentSettings() const;
  std::string GetDocumentPathBytes() const;
  int GetDocumentFileCount() const;
  LONGLONG GetDocumentFlushSetting() const;

  // The default log file: $XDG_STATE_HOME/vantrel/zub.log (or
  // ~/.local/state/vantrel/zub.log).
  static std::string GetDefaultPath();

  // The time source of the line prefix (tests); an empty function is the
  // local time. Set it before lines are written: WriteLog reads it outside
  // the lock.
  using Clock = std::function<std::tm()>;
  void SetClock(Clock clock);

 private:
  // The log's own lock, also from const getters.
  CCriticalSection& LockOf() const { return const_cast<CSyslog&>(*this); }
  void CloseFile();           // under the lock
  void CommitFile();          // under the lock: flush to the disk
  long long FilePosition();   // under the lock

  // The program's own settings.
  std::string m_strPath;
  int m_nFileCount = DEFAULT_FILE_COUNT;
  LONGLONG m_llFlush = DEFAULT_FLUSH;
  std::FILE* m_pFile = nullptr;
  BOOL m_bWritten = FALSE;

  // The last document's settings, kept for its round trip.
  BOOL m_bDocSettings = FALSE;
  std::string m_strDocPathBytes;
  std::int32_t m_nDocFileCount = DEFAULT_FILE_COUNT;
  LONGLONG m_llDocFlush = DEFAULT_FLUSH;

  Clock m_clock;
};

extern CSyslog theSyslog;
