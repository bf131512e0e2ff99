#include "dos/diskfree.h"

#include <algorithm>

#include "dos/pc.h"
#include "dos/resolve.h"

namespace win16::dos {
namespace {

constexpr uint32_t kMaxRegisterClusters = 65535;
constexpr uint64_t kMaxClusters = 0xFFFFFFFFull;
constexpr int kMaxDepth = 32;  // a DOS path of 79 characters holds fewer levels

// Clusters taken below rel: each file's, and one per directory.  Symlinked
// directories are counted as one entry and not entered.  Each listing keeps
// its own count, so this visits directories, not files.
uint64_t UsedClusters(Pc &pc, Drive &drive, const std::string &rel, uint32_t cluster, int depth) {
  std::shared_ptr<const Listing> listing;
  if (depth > kMaxDepth || ListDir(pc, drive, rel, listing) != 0) return 0;
  uint64_t used = listing->Clusters(cluster);
  for (const Fcb &fcb : listing->subdirs) {
    std::string name(listing->HostName(*listing->FindSlot(fcb)));
    used += UsedClusters(pc, drive, Join(rel, name), cluster, depth + 1);
  }
  return used;
}

// Clusters taken by the new files of replacements under way on the drive,
// which no listing shows.
uint64_t ReplacementClusters(Pc &pc, Drive &drive, uint32_t cluster) {
  uint64_t used = 0;
  // Only its handle wrote a new file: it holds what the handle wrote.
  auto count = [&](const OpenFile &file) {
    if (file.replacement && file.nDrive == drive.Index())
      used += (static_cast<uint64_t>(file.writtenEnd) + cluster - 1) / cluster;
  };
  pc.handles.ForEach(count);
  pc.staged.ForEach(count);
  return used;
}

constexpr uint32_t kMaxSectorsPerCluster = 64;

// Sectors of 512 bytes per cluster so that bytes fit in 65,535 clusters
// where 32 KB clusters can hold them.
void FitHost(uint64_t totalBytes, uint64_t freeBytes, Space &out) {
  out.bytesPerSector = 512;
  out.sectorsPerCluster = 1;
  while (out.sectorsPerCluster < kMaxSectorsPerCluster && totalBytes / out.ClusterBytes() > kMaxRegisterClusters)
    out.sectorsPerCluster *= 2;
  out.totalClusters = static_cast<uint32_t>(std::min<uint64_t>(totalBytes / out.ClusterBytes(), kMaxClusters));
  out.freeClusters = static_cast<uint32_t>(std::min<uint64_t>(freeBytes / out.ClusterBytes(), out.totalClusters));
}

}  // namespace

Space ClampToRegisters(const Space &space) {
  Space out = space;
  out.totalClusters = std::min(space.totalClusters, kMaxRegisterClusters);
  out.freeClusters = std::min(space.freeClusters, out.totalClusters);
  return out;
}

bool HasGeometry(Pc &pc, Drive &drive) {
  return drive.Medium().geometry.capacity != 0 || pc.faults.Full(drive.Index());
}

int GetSpace(Pc &pc, Drive &drive, Space &out) {
  out = Space();
  const Geometry &geometry = drive.Medium().geometry;
  if (geometry.capacity != 0) {
    uint32_t cluster = geometry.cluster ? geometry.cluster : 512;
    if (cluster % 512 == 0) {
      out.sectorsPerCluster = cluster / 512;
    } else {
      out.bytesPerSector = cluster;
    }
    out.totalClusters = static_cast<uint32_t>(std::min<uint64_t>(geometry.capacity / cluster, kMaxClusters));
    uint64_t used = UsedClusters(pc, drive, "", cluster, 0) + ReplacementClusters(pc, drive, cluster);
    out.freeClusters = used >= out.totalClusters ? 0 : out.totalClusters - static_cast<uint32_t>(used);
  } else {
    host::FsSpace space;
    if (int err = host::StatFs(drive.RootFd(), space)) return DosErrorOfHost(err, true);
    FitHost(space.totalBlocks * space.blockSize, space.freeBlocks * space.blockSize, out);
  }
  if (pc.faults.Full(drive.Index())) out.freeClusters = 0;
  return 0;
}

}  // namespace win16::dos
