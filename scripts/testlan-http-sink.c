// HTTP upload sink of the test LAN: the server-side truth for upload benchmarks. It reads every
// request body in full (nginx's early "return 200" discards it), answers 200 once the body is
// complete, and records what arrived and when:
//   TIMELINE  one line every 10 ms: "EPOCH_SECONDS TOTAL_BODY_BYTES" (all connections together)
//   REQUESTS  one line per request: "METHOD URI BODY_BYTES START_EPOCH END_EPOCH"
// usage: testlan-http-sink ADDRESS PORT TIMELINE REQUESTS     (runs until killed)
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static atomic_llong total;
static FILE *requests;
static pthread_mutex_t requestsMutex = PTHREAD_MUTEX_INITIALIZER;

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void *serve(void *argument)
{
    int fd = (int)(long)argument;
    static __thread char buffer[262144];
    char head[8192];
    size_t headLength = 0;
    const double start = now();
    long long body = 0, expected = -1;
    char method[16] = "-", uri[256] = "-";
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (expected < 0) {
            size_t take = (size_t)n < sizeof head - 1 - headLength ? (size_t)n : sizeof head - 1 - headLength;
            memcpy(head + headLength, buffer, take);
            headLength += take;
            head[headLength] = 0;
            char *end = strstr(head, "\r\n\r\n");
            if (!end) {
                if (headLength >= sizeof head - 1)
                    break;
                continue;
            }
            sscanf(head, "%15s %255s", method, uri);
            const char *length = strcasestr(head, "\r\nContent-Length:");
            expected = length ? atoll(length + 17) : 0;
            const size_t headBytes = (size_t)(end + 4 - head);
            // What came with the head beyond it is body already.
            n = (ssize_t)(headLength - headBytes) + (n - (ssize_t)take);
        }
        body += n;
        atomic_fetch_add(&total, n);
        if (expected >= 0 && body >= expected) {
            static const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
            break;
        }
    }
    pthread_mutex_lock(&requestsMutex);
    fprintf(requests, "%s %s %lld %.3f %.3f\n", method, uri, body, start, now());
    fflush(requests);
    pthread_mutex_unlock(&requestsMutex);
    close(fd);
    return NULL;
}

static void *sample(void *argument)
{
    FILE *timeline = argument;
    for (;;) {
        fprintf(timeline, "%.3f %lld\n", now(), (long long)atomic_load(&total));
        fflush(timeline);
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, NULL);
    }
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: testlan-http-sink ADDRESS PORT TIMELINE REQUESTS\n");
        return 2;
    }
    FILE *timeline = fopen(argv[3], "w");
    requests = fopen(argv[4], "w");
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in local = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(argv[2]))};
    if (!timeline || !requests || inet_pton(AF_INET, argv[1], &local.sin_addr) != 1 ||
        bind(s, (struct sockaddr *)&local, sizeof local) != 0 || listen(s, 128) != 0) {
        perror("testlan-http-sink");
        return 1;
    }
    pthread_t sampler;
    pthread_create(&sampler, NULL, sample, timeline);
    fprintf(stderr, "listening\n");
    for (;;) {
        const int fd = accept4(s, NULL, NULL, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        pthread_t t;
        if (pthread_create(&t, NULL, serve, (void *)(long)fd) == 0)
            pthread_detach(t);
        else
            close(fd);
    }
}
