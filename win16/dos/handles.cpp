#include "dos/handles.h"

#include <algorithm>

#include "dos/share.h"

namespace win16::dos {

int HandleTable::Add(std::unique_ptr<OpenFile> file) {
  for (int handle = kFirstFile; handle < WIN16_MAX_HANDLES; ++handle) {
    auto &slot = slots_[static_cast<size_t>(handle)];
    if (!slot) {
      slot = std::move(file);
      return handle;
    }
  }
  return -1;
}

bool HandleTable::HasFree() const {
  return std::any_of(slots_.begin() + kFirstFile, slots_.end(), [](const auto &slot) { return !slot; });
}

OpenFile *HandleTable::Find(int handle) {
  if (handle < kFirstFile || handle >= WIN16_MAX_HANDLES) return nullptr;
  return slots_[static_cast<size_t>(handle)].get();
}

std::unique_ptr<OpenFile> HandleTable::Remove(int handle) {
  if (handle < kFirstFile || handle >= WIN16_MAX_HANDLES) return nullptr;
  auto &slot = slots_[static_cast<size_t>(handle)];
  if (slot && slot->lock && slot->lock.use_count() == 1) writers_.erase({slot->dev, slot->ino});
  return std::move(slot);
}

bool HandleTable::HasWriter(uint64_t dev, uint64_t ino) const {
  auto it = writers_.find({dev, ino});
  return it != writers_.end() && !it->second.expired();
}

int HandleTable::ShareWriterLock(OpenFile &file) {
  auto key = std::make_pair(file.dev, file.ino);
  if (auto it = writers_.find(key); it != writers_.end()) {
    if (auto lock = it->second.lock()) {
      file.lock = std::move(lock);
      return 0;
    }
  }
  if (int err = LockForWriting(file.fd.Get())) return err;
  auto lock = std::make_shared<WriterLock>();
  if (int err = host::Dup(file.fd.Get(), lock->fd)) return err;
  writers_[key] = lock;
  file.lock = std::move(lock);
  return 0;
}

}  // namespace win16::dos
