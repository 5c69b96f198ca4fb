#pragma once

namespace test
{

// While it lives, every volume answers as one without files that have no name, as some file systems do: a file opened
// with O_TMPFILE fails with EOPNOTSUPP. For the code of this process alone, and not of the programs it starts.
class NoUnnamedFiles
{
public:
    NoUnnamedFiles();
    ~NoUnnamedFiles();
    NoUnnamedFiles(const NoUnnamedFiles&) = delete;
    NoUnnamedFiles& operator=(const NoUnnamedFiles&) = delete;
};

} // namespace test
