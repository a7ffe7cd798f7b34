// Differential fuzzing of the cabinet reader against libmspack (test-only).
//
// Every input goes through our full extraction (names, folders, decoders) on
// an in-memory file system; it must end, without a sanitizer report. When
// libmspack unpacks every file of the input without error and we also unpack
// it, each file must hold the same bytes. We refuse some inputs that libmspack
// accepts (unsafe names, blocks of LZX or Quantum that are not 32 KB before the
// last, MSZIP blocks that do not end their deflate stream); those are not
// compared.
#include <mspack.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CabinetReader.h"
#include "MemoryCabinetSystem.h"

namespace {

// libmspack's I/O over memory buffers.
struct MemFile {
  std::vector<std::uint8_t>* data;
  std::size_t position;
};

std::map<std::string, std::vector<std::uint8_t>>* g_files;

mspack_file* MemOpen(mspack_system*, const char* name, int mode) {
  auto it = g_files->find(name);
  if (mode == MSPACK_SYS_OPEN_READ) {
    if (it == g_files->end()) return nullptr;
  } else {
    it = g_files->insert_or_assign(name, std::vector<std::uint8_t>()).first;
  }
  return reinterpret_cast<mspack_file*>(new MemFile{&it->second, 0});
}
void MemClose(mspack_file* f) { delete reinterpret_cast<MemFile*>(f); }
int MemRead(mspack_file* f, void* buffer, int bytes) {
  auto* m = reinterpret_cast<MemFile*>(f);
  if (bytes < 0) return -1;
  const std::size_t left = m->position < m->data->size() ? m->data->size() - m->position : 0;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(bytes));
  if (n) std::memcpy(buffer, m->data->data() + m->position, n);
  m->position += n;
  return static_cast<int>(n);
}
int MemWrite(mspack_file* f, void* buffer, int bytes) {
  auto* m = reinterpret_cast<MemFile*>(f);
  if (bytes < 0) return -1;
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  m->data->insert(m->data->end(), p, p + bytes);
  return bytes;
}
int MemSeek(mspack_file* f, off_t offset, int mode) {
  auto* m = reinterpret_cast<MemFile*>(f);
  off_t base = mode == MSPACK_SYS_SEEK_START ? 0
               : mode == MSPACK_SYS_SEEK_CUR ? static_cast<off_t>(m->position)
                                             : static_cast<off_t>(m->data->size());
  if (base + offset < 0) return -1;
  m->position = static_cast<std::size_t>(base + offset);
  return 0;
}
off_t MemTell(mspack_file* f) { return static_cast<off_t>(reinterpret_cast<MemFile*>(f)->position); }
void MemMessage(mspack_file*, const char*, ...) {}
void* MemAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void MemFree(void* p) { std::free(p); }
void MemCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

mspack_system g_system = {MemOpen, MemClose, MemRead, MemWrite, MemSeek, MemTell,
                          MemMessage, MemAlloc, MemFree, MemCopy, nullptr};

// libmspack's bytes for every file, or false when it fails anywhere.
bool ExtractWithLibmspack(const std::uint8_t* data, std::size_t size, std::vector<std::vector<std::uint8_t>>& out) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  files["in.cab"].assign(data, data + size);
  g_files = &files;
  mscab_decompressor* d = mspack_create_cab_decompressor(&g_system);
  if (!d) return false;
  bool ok = false;
  if (mscabd_cabinet* cab = d->open(d, const_cast<char*>("in.cab"))) {
    ok = cab->files != nullptr && cab->next == nullptr && cab->prevcab == nullptr && cab->nextcab == nullptr;
    int index = 0;
    for (mscabd_file* f = cab->files; ok && f; f = f->next, ++index) {
      const std::string name = "out" + std::to_string(index);
      ok = d->extract(d, f, const_cast<char*>(name.c_str())) == MSPACK_ERR_OK;
      if (ok) out.push_back(files[name]);
    }
    d->close(d, cab);
  }
  mspack_destroy_cab_decompressor(d);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);
  {
    CMemoryCabinetSystem system;
    system.Put("in.cab", input);
    ExtractCabinetWith(system, "out\\", "in.cab", nullptr, nullptr);
  }

  std::vector<std::vector<std::uint8_t>> theirs;
  if (!ExtractWithLibmspack(data, size, theirs)) return 0;

  CMemoryCabinetSystem system;
  system.Put("in.cab", input);
  CCabinetReader reader(system);
  if (reader.Open("in.cab") != CabinetStatus::Ok) return 0;
  if (reader.Files().size() != theirs.size()) std::abort();
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const std::string name = "o" + std::to_string(i);
    CabinetFileHandle* out = system.Open(name.c_str(), CabinetOpenMode::Create);
    const CabinetStatus status = reader.ExtractFile(i, out);
    system.Close(out);
    if (status != CabinetStatus::Ok) continue;
    const auto& ours = system.Get(name);
    if (ours != theirs[i]) {  // same file, different bytes
      std::size_t at = 0;
      while (at < ours.size() && at < theirs[i].size() && ours[at] == theirs[i][at]) ++at;
      std::fprintf(stderr, "file %zu: ours %zu bytes, libmspack %zu bytes, first difference at %zu\n", i, ours.size(),
                   theirs[i].size(), at);
      for (std::size_t k = at; k < at + 16 && k < ours.size(); ++k) std::fprintf(stderr, "%02x ", ours[k]);
      std::fprintf(stderr, "| ");
      for (std::size_t k = at; k < at + 16 && k < theirs[i].size(); ++k) std::fprintf(stderr, "%02x ", theirs[i][k]);
      std::fprintf(stderr, "\n");
      std::abort();
    }
  }
  return 0;
}
