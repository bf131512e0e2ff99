// dos/diskfree.h - a drive's geometry and free space as DOS reports them.
//
// With capacity (and cluster, 512 bytes by default) the drive is that big
// and its used space is the clusters of the files and directories DOS sees
// on it; without, the host file system's figures are used.  A host drive's
// cluster is 1 to 64 sectors of 512 bytes (32 KB, the largest DOS has),
// the smallest that puts the drive in 65,535 clusters where one can.  The
// counts are the drive's real ones, in 32 bits, as the run time's
// _dos_getdiskfree gives them; INT 21h function 36h, whose registers hold
// 16 bits, shows at most 65,535 clusters (ClampToRegisters), so a bigger
// drive shows there as 2 GB.
#pragma once

#include <cstdint>

namespace win16::dos {

class Pc;
class Drive;

struct Space {
  uint32_t bytesPerSector = 512;
  uint32_t sectorsPerCluster = 1;
  uint32_t totalClusters = 0;
  uint32_t freeClusters = 0;
  uint32_t ClusterBytes() const { return bytesPerSector * sectorsPerCluster; }
};

// The drive's space; the drive has been accessed.  0 or a DOS error.
int GetSpace(Pc &pc, Drive &drive, Space &out);
// The figures as DOS's 16-bit registers hold them.
Space ClampToRegisters(const Space &space);
// Whether the drive holds its writes to a geometry of its own.
bool HasGeometry(Pc &pc, Drive &drive);

}  // namespace win16::dos
