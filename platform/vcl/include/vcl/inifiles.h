// INI files, read through the system's profile-string functions.
#pragma once

#include "vcl/sysutils.h"

#include <string>

class TIniFile : public TObject {
public:
    explicit TIniFile(std::string FileName) : fileName_(std::move(FileName)) {}

    const std::string& FileName() const { return fileName_; }
    // At most 2047 bytes; the default for a missing file, section or key.
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;

private:
    std::string fileName_;
};
