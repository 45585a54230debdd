#pragma once
// Looking a name up in a space-separated extension list (GL or EGL).

#include <cstring>

namespace vorpel {

// True when list holds name as a whole word; a null list holds nothing.
inline bool ExtensionListed(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

}  // namespace vorpel
