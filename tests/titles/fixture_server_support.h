#pragma once
// A small HTTP server on 127.0.0.1 for the look-up tests, standing in for the title
// service: each path answers from a queue of scripted answers (the last one repeats), and
// every request is recorded with its headers and when it came. One request a connection.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <deque>
#include <vector>

class QTcpSocket;

namespace fixture {

struct Answer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Never answers: the connection stays open and silent.
    bool silent = false;
    // No Content-Length: the body is sent in pieces and the connection closed after it.
    bool unsized = false;
};

// An answer of a status and a body, with headers beyond the content's type and length.
Answer reply(int status, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers = {});
// One that never comes.
Answer silence();
// One sent without its length, in pieces.
Answer streamed(QByteArray body);

struct Request {
    QByteArray path;                       // with the query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    qint64 atMs = 0;                       // since the server started
};

class FixtureServer : public QObject {
    Q_OBJECT
  public:
    FixtureServer();
    ~FixtureServer() override;

    // The address to point the look-up at: http://127.0.0.1:<port>.
    QUrl url() const;
    // Answers for a path without its query, in turn; the last repeats. A path with none
    // answers 404.
    void script(const QByteArray& path, std::vector<Answer> answers);
    // Stops listening and drops open connections: the service gone.
    void stop();

    std::vector<Request> requests;

  private:
    void onConnection();
    void onData(QTcpSocket* socket);

    QTcpServer server_;
    QElapsedTimer clock_;
    QMap<QByteArray, std::deque<Answer>> scripts_;
    QMap<QTcpSocket*, QByteArray> pending_;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

}  // namespace fixture
