#pragma once

class QUrl;

namespace browser {

// Whether an address may leave for the user's browser: http and https only.
bool OpensOutside(const QUrl& address);

// Hands the address to the user's browser when it may leave; otherwise refuses it with a log
// line naming what asked for it ("new window", "download").
void OpenOutside(const QUrl& address, const wchar_t* what);

}  // namespace browser
