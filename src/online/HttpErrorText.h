#pragma once
// The message for an HTTP error status, one wording for every request the program makes.
class QNetworkReply;
class QString;

// "服务器返回错误 HTTP 500 Internal Server Error" for a reply whose status is 400 or more;
// empty otherwise (no status, a success or a redirect).
QString HttpStatusErrorText(const QNetworkReply &reply);
