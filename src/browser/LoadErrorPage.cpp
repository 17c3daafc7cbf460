/*
 * Builds the text and the HTML of the page shown when a load fails. ShortReason turns the engine's
 * error domain into a short reason, LoadFailureReason adds the engine's own text, and
 * LoadErrorPageHtml fills the fixed template with the escaped reason and address.
 */
#include "browser/LoadErrorPage.h"

#include <QUrl>
#include <QWebEngineLoadingInfo>

namespace browser {

namespace {

// Domains group the failures, and only HTTP status errors carry their code into the text, so a 404
// response reads with 404 appended.
QString ShortReason(QWebEngineLoadingInfo::ErrorDomain domain, int code) {
    switch (domain) {
        case QWebEngineLoadingInfo::CertificateErrorDomain:
            return QStringLiteral("网站的安全证书无效，已拒绝连接");
        case QWebEngineLoadingInfo::DnsErrorDomain:
            return QStringLiteral("找不到服务器");
        case QWebEngineLoadingInfo::ConnectionErrorDomain:
        case QWebEngineLoadingInfo::HttpErrorDomain:
            return QStringLiteral("无法连接到服务器");
        case QWebEngineLoadingInfo::HttpStatusCodeDomain:
            return QStringLiteral("服务器返回错误 %1").arg(code);
        default:
            return QStringLiteral("页面无法加载");
    }
}

// The page is built as text: every outside value goes in escaped.
constexpr const char* PageTemplate = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; overflow: hidden; background: #f4f4f4; }
body { display: flex; align-items: center; justify-content: center;
       font: 14px sans-serif; color: #333; }
.box { max-width: 80%; text-align: center; }
h1 { font-size: 18px; margin: 0 0 12px; }
.reason { margin: 0 0 8px; }
.address { margin: 0 0 16px; color: #777; font-size: 12px; word-break: break-all; }
button { font-size: 15px; padding: 6px 28px; cursor: pointer; }
</style></head><body><div class="box">
<h1>页面加载失败</h1>
<p class="reason">%1</p>
<p class="address">%2</p>
<button id="retry" data-address="%3" onclick="location.href = this.dataset.address">重试</button>
</div></body></html>
)";

}  // namespace

QString LoadFailureReason(const QWebEngineLoadingInfo& loading) {
    const QString reason = ShortReason(loading.errorDomain(), loading.errorCode());
    const QString detail = loading.errorString();
    // The engine's detail goes in full-width parentheses after the short reason; with no detail,
    // the short reason stands alone.
    return detail.isEmpty() ? reason
                            : reason + QStringLiteral("（") + detail + QStringLiteral("）");
}

QString ProcessEndedReason() {
    return QStringLiteral("页面进程意外停止");
}

QString LoadErrorPageHtml(const QUrl& address, const QString& reason) {
    // The address is shown decoded for reading, while the retry button gets the fully encoded form
    // so that it loads exactly the address that failed.
    const QString shown = address.toString(QUrl::PrettyDecoded).toHtmlEscaped();
    const QString target = address.toString(QUrl::FullyEncoded).toHtmlEscaped();
    // One multi-argument arg call fills %1 to %3 in a single pass, so a percent sign followed by a
    // digit inside the reason or the address is not replaced again.
    return QString::fromUtf8(PageTemplate).arg(reason.toHtmlEscaped(), shown, target);
}

}  // namespace browser
