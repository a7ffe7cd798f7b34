#include "CabinetReader.h"

#include <cstdio>
#include <cstring>

#include "CabinetFormat.h"
#include "FolderDecoder.h"

namespace {

constexpr std::size_t kMaxHeaderReserve = 60000;
constexpr std::size_t kNameBufferSize = cab::kMaxNameLength + 1;

struct DataBlock {
  std::uint32_t checksum = 0;
  std::uint16_t compressedSize = 0;
  std::uint16_t uncompressedSize = 0;
  std::int64_t dataOffset = 0;
};

// The headers of a folder's data blocks, and the folder's output size.
CabinetStatus ReadBlockTable(CCabinetSystem& system, CabinetFileHandle* file, std::uint8_t dataReserve,
                             const CabinetFolder& folder, std::vector<DataBlock>& blocks, std::uint64_t& total) {
  blocks.clear();
  blocks.reserve(folder.blockCount);
  total = 0;
  std::int64_t at = folder.dataOffset;
  for (std::size_t i = 0; i < folder.blockCount; ++i) {
    std::uint8_t header[cab::kDataHeaderSize];
    if (!system.Seek(file, at) || system.Read(file, header, sizeof header) != static_cast<std::int64_t>(sizeof header)) {
      return CabinetStatus::Corrupt;
    }
    DataBlock block;
    block.checksum = cab::GetU32(header + cab::cfdata::kCsum);
    block.compressedSize = cab::GetU16(header + cab::cfdata::kCbData);
    block.uncompressedSize = cab::GetU16(header + cab::cfdata::kCbUncomp);
    block.dataOffset = at + static_cast<std::int64_t>(cab::kDataHeaderSize) + dataReserve;
    // A zero output size marks a block split into the next cabinet.
    if (block.uncompressedSize == 0) return CabinetStatus::NeedsNextCabinet;
    if (block.compressedSize > cab::kMaxBlockInput || block.uncompressedSize > cab::kMaxBlockOutput) {
      return CabinetStatus::Corrupt;
    }
    blocks.push_back(block);
    total += block.uncompressedSize;
    at = block.dataOffset + block.compressedSize;
  }
  return CabinetStatus::Ok;
}

}  // namespace

// Serves one folder's data blocks, in order, to its decoder, and holds the
// decoded output block that the current file is being taken from.
class CCabinetReader::CFolderStream final : public CInputSource {
 public:
  CFolderStream(CCabinetSystem& system, CabinetFileHandle* file, std::uint8_t dataReserve)
      : m_system(system), m_file(file), m_dataReserve(dataReserve), m_input(cab::kMaxBlockInput),
        m_output(cab::kMaxBlockOutput) {}

  CabinetStatus Start(std::size_t index, const CabinetFolder& folder) {
    m_index = index;
    m_blocks.clear();
    m_nextInput = 0;
    m_nextOutput = 0;
    m_position = 0;
    m_available = 0;
    m_used = 0;
    m_status = CabinetStatus::Ok;
    m_total = 0;
    m_decoder.reset();
    m_started = false;

    const std::uint16_t type = folder.compression & cab::kCompressionMask;
    m_decoder = CreateFolderDecoder(folder.compression);
    if (!m_decoder) return CabinetStatus::UnknownCompression;

    // The block table first: every block's output size is needed before LZX
    // and Quantum read ahead across blocks.
    const CabinetStatus table = ReadBlockTable(m_system, m_file, m_dataReserve, folder, m_blocks, m_total);
    if (table != CabinetStatus::Ok) return table;
    if ((type == cab::kCompressionLzx || type == cab::kCompressionQuantum)) {
      // Their frames are 32 KB; only the last may be shorter.
      for (std::size_t i = 0; i + 1 < m_blocks.size(); ++i) {
        if (m_blocks[i].uncompressedSize != cab::kMaxBlockOutput) return CabinetStatus::Corrupt;
      }
    }
    if (!m_decoder->Start(*this)) return CabinetStatus::Corrupt;
    m_started = true;
    return CabinetStatus::Ok;
  }

  bool IsAt(std::size_t index, std::uint64_t position) const {
    return m_started && m_index == index && m_position <= position;
  }
  std::uint64_t Total() const { return m_total; }

  // Passes `size` bytes of output, from the current position on, to `sink`
  // (or drops them when there is none). Before each block that goes to the
  // sink, `cancel` may hold the copy or stop it.
  CabinetStatus Copy(std::uint64_t size, CCabinetSystem* system, CabinetFileHandle* sink,
                     ICancelControl* cancel = nullptr) {
    while (size > 0) {
      if (m_used == m_available) {
        if (m_nextOutput >= m_blocks.size()) return CabinetStatus::Corrupt;
        if (sink && cancel && !cancel->SafePoint()) return CabinetStatus::Stopped;
        const std::size_t length = m_blocks[m_nextOutput].uncompressedSize;
        if (!m_decoder->DecodeBlock(m_output.data(), length)) {
          m_started = false;
          return m_status != CabinetStatus::Ok ? m_status : CabinetStatus::Corrupt;
        }
        ++m_nextOutput;
        m_available = length;
        m_used = 0;
      }
      std::size_t run = m_available - m_used;
      if (run > size) run = static_cast<std::size_t>(size);
      if (sink && !system->Write(sink, m_output.data() + m_used, run)) return CabinetStatus::WriteFailed;
      m_used += run;
      m_position += run;
      size -= run;
    }
    return CabinetStatus::Ok;
  }

  std::uint64_t Position() const { return m_position; }

  bool NextInput(const std::uint8_t*& data, std::size_t& size) override {
    if (m_status != CabinetStatus::Ok || m_nextInput >= m_blocks.size()) return false;
    const Block& block = m_blocks[m_nextInput];
    if (!m_system.Seek(m_file, block.dataOffset) ||
        m_system.Read(m_file, m_input.data(), block.compressedSize) != block.compressedSize) {
      m_status = CabinetStatus::Corrupt;
      return false;
    }
    if (block.checksum != 0 &&
        cab::DataBlockChecksum(m_input.data(), block.compressedSize, block.uncompressedSize) != block.checksum) {
      m_status = CabinetStatus::BadChecksum;
      return false;
    }
    ++m_nextInput;
    data = m_input.data();
    size = block.compressedSize;
    return true;
  }

 private:
  using Block = DataBlock;

  CCabinetSystem& m_system;
  CabinetFileHandle* m_file;
  std::uint8_t m_dataReserve;
  std::vector<std::uint8_t> m_input;
  std::vector<std::uint8_t> m_output;
  std::vector<Block> m_blocks;
  std::unique_ptr<CFolderDecoder> m_decoder;
  std::size_t m_index = 0;
  std::size_t m_nextInput = 0;
  std::size_t m_nextOutput = 0;
  std::size_t m_available = 0;
  std::size_t m_used = 0;
  std::uint64_t m_position = 0;
  std::uint64_t m_total = 0;
  CabinetStatus m_status = CabinetStatus::Ok;
  bool m_started = false;
};

CCabinetReader::CCabinetReader(CCabinetSystem& system) : m_system(system) {}

CCabinetReader::~CCabinetReader() {
  m_stream.reset();
  if (m_file) m_system.Close(m_file);
}

CabinetStatus CCabinetReader::Open(const char* path) {
  if (m_file) return CabinetStatus::OpenFailed;
  m_file = m_system.Open(path, CabinetOpenMode::Read);
  if (!m_file) return CabinetStatus::OpenFailed;
  return ReadEntries();
}

CabinetStatus CCabinetReader::ReadName(std::string& name) {
  char buffer[kNameBufferSize];
  const std::int64_t at = m_system.Tell(m_file);
  const std::int64_t got = m_system.Read(m_file, buffer, sizeof buffer);
  if (at < 0 || got <= 0) return CabinetStatus::Corrupt;
  const void* end = std::memchr(buffer, 0, static_cast<std::size_t>(got));
  if (!end) return CabinetStatus::Corrupt;
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - buffer);
  name.assign(buffer, length);
  return m_system.Seek(m_file, at + static_cast<std::int64_t>(length) + 1) ? CabinetStatus::Ok
                                                                          : CabinetStatus::Corrupt;
}

CabinetStatus CCabinetReader::ReadEntries() {
  std::uint8_t header[cab::kHeaderSize];
  if (m_system.Read(m_file, header, sizeof header) != static_cast<std::int64_t>(sizeof header) ||
      std::memcmp(header + cab::cfheader::kSignature, cab::kSignature, 4) != 0 ||
      cab::GetU16(header + cab::cfheader::kVersion) != cab::kVersion) {
    return CabinetStatus::NotCabinet;
  }
  const std::uint32_t filesOffset = cab::GetU32(header + cab::cfheader::kCoffFiles);
  const std::uint16_t folderCount = cab::GetU16(header + cab::cfheader::kCFolders);
  const std::uint16_t fileCount = cab::GetU16(header + cab::cfheader::kCFiles);
  const std::uint16_t flags = cab::GetU16(header + cab::cfheader::kFlags);
  if (folderCount == 0 || fileCount == 0) return CabinetStatus::Corrupt;

  std::uint8_t folderReserve = 0;
  std::int64_t at = cab::kHeaderSize;
  if (flags & cab::kFlagReservePresent) {
    std::uint8_t sizes[cab::kHeaderReserveFieldsSize];
    if (m_system.Read(m_file, sizes, sizeof sizes) != static_cast<std::int64_t>(sizeof sizes)) {
      return CabinetStatus::Corrupt;
    }
    const std::uint16_t headerReserve = cab::GetU16(sizes + cab::cfheader::kCbCFHeader);
    if (headerReserve > kMaxHeaderReserve) return CabinetStatus::Corrupt;
    folderReserve = sizes[cab::cfheader::kCbCFFolder];
    m_dataReserve = sizes[cab::cfheader::kCbCFData];
    at += static_cast<std::int64_t>(sizeof sizes) + headerReserve;
    if (!m_system.Seek(m_file, at)) return CabinetStatus::Corrupt;
  }
  std::string ignored;
  const int setNames = ((flags & cab::kFlagPrevCabinet) ? 2 : 0) + ((flags & cab::kFlagNextCabinet) ? 2 : 0);
  for (int i = 0; i < setNames; ++i) {
    if (ReadName(ignored) != CabinetStatus::Ok) return CabinetStatus::Corrupt;
  }

  m_folders.resize(folderCount);
  for (auto& folder : m_folders) {
    std::uint8_t entry[cab::kFolderSize];
    if (m_system.Read(m_file, entry, sizeof entry) != static_cast<std::int64_t>(sizeof entry)) {
      return CabinetStatus::Corrupt;
    }
    folder.dataOffset = cab::GetU32(entry + cab::cffolder::kCoffCabStart);
    folder.blockCount = cab::GetU16(entry + cab::cffolder::kCCFData);
    folder.compression = cab::GetU16(entry + cab::cffolder::kTypeCompress);
    if (folderReserve && !m_system.Seek(m_file, m_system.Tell(m_file) + folderReserve)) return CabinetStatus::Corrupt;
  }

  // The file table follows the folder table; a header that puts it elsewhere
  // is read one way by some readers and another way by others, so it is refused.
  if (m_system.Tell(m_file) != static_cast<std::int64_t>(filesOffset)) return CabinetStatus::Corrupt;
  m_files.resize(fileCount);
  for (auto& file : m_files) {
    std::uint8_t entry[cab::kFileSize];
    if (m_system.Read(m_file, entry, sizeof entry) != static_cast<std::int64_t>(sizeof entry)) {
      return CabinetStatus::Corrupt;
    }
    file.size = cab::GetU32(entry + cab::cffile::kCbFile);
    file.folderOffset = cab::GetU32(entry + cab::cffile::kUoffFolderStart);
    file.folder = cab::GetU16(entry + cab::cffile::kIFolder);
    file.info.dosDate = cab::GetU16(entry + cab::cffile::kDate);
    file.info.dosTime = cab::GetU16(entry + cab::cffile::kTime);
    file.info.attributes = cab::GetU16(entry + cab::cffile::kAttribs);
    if (ReadName(file.name) != CabinetStatus::Ok || file.name.empty()) return CabinetStatus::Corrupt;
    const bool continued = file.folder >= cab::kFolderContinuedFromPrev;
    if (!continued && file.folder >= folderCount) return CabinetStatus::Corrupt;
    if (static_cast<std::uint64_t>(file.folderOffset) + file.size > cab::kMaxFolderOutput) {
      return CabinetStatus::Corrupt;
    }
  }
  m_stream = std::make_unique<CFolderStream>(m_system, m_file, m_dataReserve);
  return CabinetStatus::Ok;
}

CabinetStatus CCabinetReader::FolderOutputSize(std::size_t index, std::uint64_t& total) {
  if (!m_file || index >= m_folders.size()) return CabinetStatus::Corrupt;
  std::vector<DataBlock> blocks;
  return ReadBlockTable(m_system, m_file, m_dataReserve, m_folders[index], blocks, total);
}

CabinetStatus CCabinetReader::ExtractFile(std::size_t index, CabinetFileHandle* out, ICancelControl* cancel) {
  if (!m_stream || index >= m_files.size()) return CabinetStatus::Corrupt;
  const CabinetEntry& file = m_files[index];
  if (file.folder >= cab::kFolderContinuedFromPrev) return CabinetStatus::NeedsNextCabinet;
  if (file.size == 0) return CabinetStatus::Ok;
  if (!m_stream->IsAt(file.folder, file.folderOffset)) {
    const CabinetStatus status = m_stream->Start(file.folder, m_folders[file.folder]);
    if (status != CabinetStatus::Ok) return status;
  }
  if (static_cast<std::uint64_t>(file.folderOffset) + file.size > m_stream->Total()) return CabinetStatus::Corrupt;
  CabinetStatus status = m_stream->Copy(file.folderOffset - m_stream->Position(), nullptr, nullptr);
  if (status == CabinetStatus::Ok) status = m_stream->Copy(file.size, &m_system, out, cancel);
  return status;
}

bool IsCabinetFile(CCabinetSystem& system, const char* path) {
  CCabinetFile file(system, system.Open(path, CabinetOpenMode::Read));
  std::uint8_t header[cab::kHeaderSize];
  return file.IsOpen() && file.ReadExact(header, sizeof header) &&
         std::memcmp(header + cab::cfheader::kSignature, cab::kSignature, 4) == 0 &&
         cab::GetU16(header + cab::cfheader::kVersion) == cab::kVersion;
}
