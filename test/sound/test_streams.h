// Small AudioStreams for the converter and mixer tests.
#ifndef TEST_SOUND_TEST_STREAMS_H
#define TEST_SOUND_TEST_STREAMS_H

#include "sound/audiostream.h"

#include <atomic>
#include <deque>
#include <vector>

namespace SoundTest {

// Hands out queued values, at most maxPerRead per call (0: no limit). Drained while the
// queue is empty; finished only after finish().
class QueueStream : public AudioStream {
public:
	QueueStream(int rate, bool stereo, int maxPerRead = 0)
		: _rate(rate), _stereo(stereo), _maxPerRead(maxPerRead), _finished(false), _reads(0), _deleted(0), _deletedShared(nullptr) {}
	~QueueStream() {
		if (_deleted)
			(*_deleted)++;
		if (_deletedShared)
			(*_deletedShared)++;
	}

	void push(const std::vector<int16> &values) { _queue.insert(_queue.end(), values.begin(), values.end()); }
	void push(int16 value, int count) { _queue.insert(_queue.end(), count, value); }
	void finish() { _finished = true; }
	// Counts deletions into *counter.
	void countDeletionIn(int *counter) { _deleted = counter; }
	// The same for streams that another thread deletes.
	void countDeletionIn(std::atomic<int> *counter) { _deletedShared = counter; }
	size_t left() const { return _queue.size(); }
	int reads() const { return _reads; }

	int readBuffer(int16 *buffer, int numSamples) override {
		_reads++;
		int n = numSamples;
		if (_maxPerRead && n > _maxPerRead)
			n = _maxPerRead;
		if ((size_t)n > _queue.size())
			n = (int)_queue.size();
		for (int i = 0; i < n; ++i) {
			buffer[i] = _queue.front();
			_queue.pop_front();
		}
		return n;
	}
	bool isStereo() const override { return _stereo; }
	bool isDrained() const override { return _queue.empty(); }
	bool isFinished() const override { return _finished && _queue.empty(); }
	int getRate() const override { return _rate; }

private:
	int _rate;
	bool _stereo;
	int _maxPerRead;
	bool _finished;
	int _reads;
	int *_deleted;
	std::atomic<int> *_deletedShared;
	std::deque<int16> _queue;
};

} // End of namespace SoundTest

#endif
