// file_calls.h -- what this test program asked of the system while a
// FileCallLog was alive: each fsync(2) with the path of what was synced, and
// each rename(2). The program's own fsync and rename stand in front of the C
// library's and pass every call on to it, so nothing changes but the record.
#pragma once

#include <string>
#include <vector>

struct FileCall {
    std::string what;  // "fsync" or "rename"
    std::string path;  // what was synced, or the new name of a rename
    std::string from;  // the old name of a rename
};

// Records from its start to its end; one at a time.
class FileCallLog {
public:
    FileCallLog();
    ~FileCallLog();
    FileCallLog(const FileCallLog&) = delete;
    FileCallLog& operator=(const FileCallLog&) = delete;

    // The calls so far, in the order they were made (from any thread).
    std::vector<FileCall> calls() const;
};
