// The exception family of the class-library stand-in. Callers catch
// CException where the program can continue after a failed operation.
#pragma once
#include <stdexcept>
#include <string>

class CException : public std::runtime_error {
 public:
  explicit CException(const std::string& what) : std::runtime_error(what) {}
};

// A document or other archive could not be read or written. Every cause
// shows the user the string-table text 61728 "Unexpected file format."
class CArchiveException : public CException {
 public:
  enum Cause {
    generic = 1,
    readOnly,
    endOfFile,   // fewer bytes left than a length or count promised
    writeOnly,
    badIndex,    // an object or class tag that names nothing, a back reference
    badClass,    // unknown class name, or a class of the wrong kind
    badSchema,   // a known class with a schema this program does not read
    badValue,    // a value outside its range (type code, index, count)
  };
  explicit CArchiveException(Cause cause, const std::string& detail = {});
  Cause m_cause;
};

// An index or argument outside what an operation accepts.
class CInvalidArgException : public CException {
 public:
  explicit CInvalidArgException(const std::string& what = "invalid argument")
      : CException(what) {}
};

// The heap could not supply a block.
class CMemoryException : public CException {
 public:
  CMemoryException() : CException("out of memory") {}
};

// A file could not be opened, read or written.
class CFileException : public CException {
 public:
  explicit CFileException(const std::string& what) : CException(what) {}
};

// Throws CArchiveException; a helper so readers stay one line per check.
[[noreturn]] void AfxThrowArchiveException(CArchiveException::Cause cause,
                                           const std::string& detail = {});
