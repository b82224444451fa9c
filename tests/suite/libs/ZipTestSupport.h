#pragma once
// Zip archives for the tests of the download library and the self-update:
// written with libzip, entries named exactly as given (unsafe names too).

#include <zip.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ziptest {

struct TZipEntry {
    std::string Name;   // a name ending in "/" is a folder
    std::string Bytes;
};

// Writes the archive (replacing the file); every entry carries the time.
inline void WriteZip(const std::string& path, const std::vector<TZipEntry>& entries, std::time_t time = 0) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("cannot create " + path);
    for (const TZipEntry& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.Name.empty() && entry.Name.back() == '/') {
            index = zip_dir_add(archive, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
            index = zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.Name);
        }
        if (time != 0) zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), time, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace ziptest
