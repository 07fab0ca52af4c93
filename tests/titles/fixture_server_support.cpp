#include "titles/fixture_server_support.h"

#include <QTcpSocket>
#include <QTimer>

namespace fixture {

namespace {

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

Answer reply(int status, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = std::move(headers);
    return answer;
}

Answer silence() {
    Answer answer;
    answer.silent = true;
    return answer;
}

Answer streamed(QByteArray body) {
    Answer answer = reply(200, std::move(body));
    answer.unsized = true;
    return answer;
}

FixtureServer::FixtureServer() {
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, &FixtureServer::onConnection);
    server_.listen(QHostAddress::LocalHost, 0);
}

FixtureServer::~FixtureServer() {
    stop();
}

QUrl FixtureServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void FixtureServer::script(const QByteArray& path, std::vector<Answer> answers) {
    scripts_[path] = std::deque<Answer>(answers.begin(), answers.end());
}

void FixtureServer::stop() {
    server_.close();
    const QList<QTcpSocket*> open = pending_.keys();
    pending_.clear();
    for (QTcpSocket* socket : open) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void FixtureServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        pending_[socket] = {};
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FixtureServer::onData(QTcpSocket* socket) {
    if (!pending_.contains(socket)) return;
    QByteArray& text = pending_[socket];
    text += socket->readAll();
    const qsizetype end = text.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = text.left(end).split('\n');
    text.clear();
    Request request;
    request.atMs = clock_.elapsed();
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) request.headers[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
    }
    requests.push_back(request);

    const QByteArray bare = request.path.left(request.path.indexOf('?'));
    Answer answer;
    answer.status = 404;
    answer.body = R"({"error":"Not Found","help":"For usage, please see the documentation."})";
    if (auto found = scripts_.find(bare); found != scripts_.end() && !found->empty()) {
        answer = found->front();
        if (found->size() > 1) found->pop_front();
    }
    if (answer.silent) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      reason(answer.status) +
                      "\r\nContent-Type: application/json; charset=utf-8\r\n";
    if (!answer.unsized)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (answer.unsized) {
        for (qsizetype at = 0; at < answer.body.size(); at += 4096) {
            socket->write(answer.body.mid(at, 4096));
            socket->flush();
        }
    } else {
        socket->write(answer.body);
    }
    socket->disconnectFromHost();
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace fixture
