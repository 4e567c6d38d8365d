// Doubly linked ring list through a sentinel link.
#ifndef COMMON_LIST_H
#define COMMON_LIST_H

#include <cassert>

namespace Common {

// begin() is the sentinel's next node, end() the sentinel itself; every element
// lives in a node of its own, so iterators stay valid until their node is erased.
template<class T>
class List {
protected:
	struct NodeBase {
		NodeBase *_prev;
		NodeBase *_next;
	};

	struct Node : public NodeBase {
		T _data;
		Node(const T &x) : _data(x) {}
	};

	template<class T2>
	class Iterator {
		friend class List<T>;
		NodeBase *_node;

		explicit Iterator(NodeBase *node) : _node(node) {}
	public:
		Iterator() : _node(nullptr) {}
		// A mutable iterator turns into a constant one.
		template<class T3>
		Iterator(const Iterator<T3> &c) : _node(c._node) {}

		Iterator &operator++() {
			assert(_node);
			_node = _node->_next;
			return *this;
		}
		Iterator operator++(int) {
			Iterator tmp(*this);
			++(*this);
			return tmp;
		}
		Iterator &operator--() {
			assert(_node);
			_node = _node->_prev;
			return *this;
		}
		Iterator operator--(int) {
			Iterator tmp(*this);
			--(*this);
			return tmp;
		}
		T2 &operator*() const {
			assert(_node);
			return static_cast<Node *>(_node)->_data;
		}
		T2 *operator->() const {
			return &(operator*());
		}
		template<class T3>
		bool operator==(const Iterator<T3> &x) const { return _node == x._node; }
		template<class T3>
		bool operator!=(const Iterator<T3> &x) const { return _node != x._node; }

		template<class T3> friend class Iterator;
	};

	NodeBase *_anchor;

public:
	typedef Iterator<T> iterator;
	typedef Iterator<const T> const_iterator;
	typedef T value_type;

	List() {
		_anchor = new NodeBase;
		_anchor->_prev = _anchor;
		_anchor->_next = _anchor;
	}
	List(const List &list) {
		_anchor = new NodeBase;
		_anchor->_prev = _anchor;
		_anchor->_next = _anchor;
		for (const_iterator i = list.begin(); i != list.end(); ++i)
			push_back(*i);
	}
	~List() {
		clear();
		delete _anchor;
	}

	List &operator=(const List &list) {
		if (this != &list) {
			clear();
			for (const_iterator i = list.begin(); i != list.end(); ++i)
				push_back(*i);
		}
		return *this;
	}

	void push_front(const T &element) {
		insert(begin(), element);
	}

	void push_back(const T &element) {
		insert(end(), element);
	}

	// Links a copy of element just before pos (pos may be end()); returns its iterator.
	iterator insert(iterator pos, const T &element) {
		assert(pos._node);
		Node *newNode = new Node(element);
		newNode->_next = pos._node;
		newNode->_prev = pos._node->_prev;
		newNode->_prev->_next = newNode;
		newNode->_next->_prev = newNode;
		return iterator(newNode);
	}

	// Unlinks and deletes the node at pos; returns the iterator of the following one.
	iterator erase(iterator pos) {
		assert(pos != end());
		NodeBase *next = pos._node->_next;
		NodeBase *prev = pos._node->_prev;
		Node *node = static_cast<Node *>(pos._node);
		prev->_next = next;
		next->_prev = prev;
		delete node;
		return iterator(next);
	}

	void clear() {
		iterator i = begin();
		while (i != end())
			i = erase(i);
	}

	bool isEmpty() const { return _anchor->_next == _anchor; }

	int size() const {
		int n = 0;
		for (const NodeBase *node = _anchor->_next; node != _anchor; node = node->_next)
			n++;
		return n;
	}

	T &front() {
		assert(!isEmpty());
		return *begin();
	}
	const T &front() const {
		assert(!isEmpty());
		return *begin();
	}
	T &back() {
		assert(!isEmpty());
		return *(--end());
	}
	const T &back() const {
		assert(!isEmpty());
		return *(--end());
	}

	iterator begin() { return iterator(_anchor->_next); }
	iterator end() { return iterator(_anchor); }
	const_iterator begin() const { return const_iterator(_anchor->_next); }
	const_iterator end() const { return const_iterator(_anchor); }
};

} // End of namespace Common

#endif
