/*
 * Copies the format one character at a time, turning only the first "%d" into the number and each
 * "%%" into one "%"; with 3, "%d of %d, 50%%" gives "3 of %d, 50%".
 */
#include "update/StatusText.h"

namespace update {

std::wstring FormatStatus(const std::wstring& format, int number) {
    std::wstring text;
    bool numberUsed = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size()) {
            if (format[i + 1] == L'%') {
                text += L'%';
                ++i;
                continue;
            }
            if (format[i + 1] == L'd' && !numberUsed) {
                text += std::to_wstring(number);
                numberUsed = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

}  // namespace update
