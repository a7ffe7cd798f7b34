// The drive probe over Win32: drive types, device I/O control and the system
// directory, with the device paths, access rights and buffer sizes Sealdesk
// has always used.
#include <windows.h>
#include <winioctl.h>

#include <vector>

#include "DriveClassification.h"
#include "UniqueHandle.h"

namespace {

CFileHandle OpenDevice(const std::string& devicePath, DWORD access, DWORD share, DWORD creation, DWORD flags) {
  return CFileHandle(CreateFileA(devicePath.c_str(), access, share, nullptr, creation, flags, nullptr));
}

class CWin32DriveProbe final : public CDriveProbe {
 public:
  unsigned DriveType(const std::string& rootPath) const override { return GetDriveTypeA(rootPath.c_str()); }

  bool FirstMediaType(const std::string& devicePath, std::uint32_t& mediaType) const override {
    // No access rights are needed for the media types; OPEN_ALWAYS as before.
    CFileHandle device = OpenDevice(devicePath, 0, FILE_SHARE_READ, OPEN_ALWAYS, 0);
    if (!device) return false;
    DISK_GEOMETRY geometries[20] = {};  // 480 bytes
    DWORD returned = 0;
    if (!DeviceIoControl(device.Get(), IOCTL_DISK_GET_MEDIA_TYPES, nullptr, 0, geometries, sizeof(geometries),
                         &returned, nullptr)) {
      return false;
    }
    mediaType = static_cast<std::uint32_t>(geometries[0].MediaType);
    return true;
  }

  bool SystemDirectory(std::string& directory) const override {
    char buffer[261] = {};
    const UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
    if (length == 0 || length >= sizeof(buffer)) return false;
    directory.assign(buffer, length);
    return true;
  }

  bool BusType(const std::string& devicePath, std::uint32_t& busType) const override {
    CFileHandle device = OpenDevice(devicePath, FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS);
    if (!device) return false;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    constexpr DWORD kDescriptorBytes = 551;
    std::vector<unsigned char> buffer(kDescriptorBytes);
    auto* descriptor = reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
    descriptor->Size = kDescriptorBytes;
    // Overlapped handle: an event lets the call complete even if the driver
    // answers asynchronously.
    OVERLAPPED overlapped = {};
    CKernelHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!event) return false;
    overlapped.hEvent = event.Get();
    DWORD returned = 0;
    static_assert(sizeof(query) == 12);
    BOOL done = DeviceIoControl(device.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer.data(),
                                kDescriptorBytes, &returned, &overlapped);
    if (!done && GetLastError() == ERROR_IO_PENDING)
      done = GetOverlappedResult(device.Get(), &overlapped, &returned, TRUE);
    if (!done) return false;
    busType = static_cast<std::uint32_t>(descriptor->BusType);
    return true;
  }
};

}  // namespace

const CDriveProbe& SystemDriveProbe() {
  static const CWin32DriveProbe probe;
  return probe;
}
