/*
 * Builds the what() text of an archive exception from its cause and an optional detail, while the
 * cause itself stays in the object for callers to test.
 */
#include "platform/afx/Exceptions.h"

namespace {

const char* CauseText(CArchiveException::Cause cause) {
  switch (cause) {
    case CArchiveException::generic: return "archive error";
    case CArchiveException::readOnly: return "write to an archive opened for loading";
    case CArchiveException::endOfFile: return "unexpected end of file";
    case CArchiveException::writeOnly: return "read from an archive opened for storing";
    case CArchiveException::badIndex: return "bad object or class index";
    case CArchiveException::badClass: return "unknown or unexpected class";
    case CArchiveException::badSchema: return "unexpected schema";
    case CArchiveException::badValue: return "value out of range";
  }
  // Reached only when a number that is no enumerator was cast to Cause.
  return "archive error";
}

std::string ArchiveWhat(CArchiveException::Cause cause, const std::string& detail) {
  std::string text = CauseText(cause);
  // With detail "name", endOfFile reads "unexpected end of file: name"; an empty detail adds no
  // colon.
  if (!detail.empty()) text += ": " + detail;
  return text;
}

}  // namespace

CArchiveException::CArchiveException(Cause cause, const std::string& detail)
    : CException(ArchiveWhat(cause, detail)), m_cause(cause) {}

void AfxThrowArchiveException(CArchiveException::Cause cause, const std::string& detail) {
  throw CArchiveException(cause, detail);
}
