// resources.cpp: the resources embedded in the program, looked up by id and kind.
#include <cstring>

#include "platform/core/core.h"
#include "platform/device.h"

namespace {

// Finds a program's embedded resources by a linear search through its module's table, where the
// first entry of the right kind and id wins. The handles given out are pointers to the table's own
// entries, so nothing is allocated or freed, and a null handle means not found. Strings are copied
// out to the caller, while images and icons are read in place.
const ResourceEntry* FindEntry(InstanceHandle instance, ResourceKind kind, uint32_t id) {
    if (instance == nullptr || instance->entries == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < instance->count; ++i) {
        const ResourceEntry& entry = instance->entries[i];
        if (entry.kind == kind && entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// A white brush needs no more than to be told apart from no brush.
const uint32_t WHITE_BRUSH_COLOUR = 0xFFFFFF;

// Lowest byte first; the caller makes sure that four bytes are there.
uint32_t ReadU32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

// "DBB" is the one type name served; any other, or null, finds nothing.
ResourceHandle FindResource(InstanceHandle instance, uint16_t id, const char* typeName) {
    if (typeName == nullptr || std::strcmp(typeName, "DBB") != 0) {
        return nullptr;
    }
    return FindEntry(instance, RESOURCE_IMAGE, id);
}

const uint8_t* LoadResource(InstanceHandle instance, ResourceHandle resource) {
    (void)instance;
    return resource != nullptr ? resource->data : nullptr;
}

uint32_t SizeofResource(InstanceHandle instance, ResourceHandle resource) {
    (void)instance;
    return resource != nullptr ? resource->size : 0;
}

// Returns the length copied without the closing zero. Text too long is cut to fit: with a capacity
// of 5, an 8-byte string gives 4 bytes and a zero, and returns 4.
int32_t LoadString(InstanceHandle instance, uint32_t id, char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // Set before the lookup, so that a failed one leaves an empty string rather than old contents.
    buffer[0] = '\0';
    if (id > 0xFFFF) {
        return 0;
    }
    const ResourceEntry* entry = FindEntry(instance, RESOURCE_STRING, id);
    if (entry == nullptr || entry->data == nullptr) {
        return 0;
    }
    uint32_t length = entry->size;
    if (length > static_cast<uint32_t>(capacity - 1)) {
        length = static_cast<uint32_t>(capacity - 1);
    }
    std::memcpy(buffer, entry->data, length);
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}

IconHandle LoadIcon(InstanceHandle instance, uint16_t id) {
    return FindEntry(instance, RESOURCE_ICON_GROUP, id);
}

AcceleratorHandle LoadAccelerators(InstanceHandle instance, uint16_t id) {
    AcceleratorHandle table = FindEntry(instance, RESOURCE_ACCELERATORS, id);
    // The core is told of the result even when the table was not found and is null.
    CoreNoteAccelerators(table);
    return table;
}

BrushHandle GetStockObject(int32_t which) {
    return which == WHITE_BRUSH ? &WHITE_BRUSH_COLOUR : nullptr;
}

// Picks the largest image of an icon. The data is a count, then for each image its byte size,
// width, height and four bytes a pixel, so a 16 by 16 image has a size of 8 + 1024 = 1032. The
// result points into the resource, and *image is untouched when none fits.
bool CoreIconImage(IconHandle icon, DeviceIcon* image) {
    if (icon == nullptr || icon->data == nullptr || icon->size < 4) {
        return false;
    }
    const uint8_t* data = icon->data;
    uint32_t size = icon->size;
    uint32_t count = ReadU32(data);
    uint32_t offset = 4;
    bool found = false;
    int64_t bestArea = 0;
    // offset never passes size, so the unsigned subtraction cannot wrap, and a count larger than
    // the data ends the loop early.
    for (uint32_t i = 0; i < count && size - offset >= 4; ++i) {
        uint32_t byteSize = ReadU32(data + offset);
        offset += 4;
        if (byteSize > size - offset) {
            // The sizes can no longer be followed from here, but an image found earlier still
            // counts.
            break;
        }
        if (byteSize >= 8) {
            int32_t w = static_cast<int32_t>(ReadU32(data + offset));
            int32_t h = static_cast<int32_t>(ReadU32(data + offset + 4));
            int64_t area = static_cast<int64_t>(w) * h;
            if (w > 0 && h > 0 && area * 4 == static_cast<int64_t>(byteSize) - 8 &&
                area > bestArea) {
                bestArea = area;
                *image = DeviceIcon{w, h, data + offset + 8};
                found = true;
            }
        }
        // An entry that did not qualify is stepped over by its stated size, and the search goes
        // on.
        offset += byteSize;
    }
    return found;
}
