package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.values.Size;
import java.awt.Canvas;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.GraphicsConfiguration;
import java.awt.GraphicsEnvironment;
import java.awt.Toolkit;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * The window a person watches: a frame around a canvas that AWT never paints,
 * since the render thread draws it through EGL. The close button only asks the
 * run to stop; the frame goes when dispose() is called, once rendering has.
 */
public final class Viewer {
    private static final long DISPOSE_TIMEOUT_SECONDS = 5;
    /** The window's WM_CLASS, both its instance and its class, as window managers and screenshot tools name it. */
    static final String WM_CLASS = "orvik";

    private final Frame frame;
    private final Canvas canvas;
    private final CountDownLatch exposed = new CountDownLatch(1);
    private volatile boolean closeRequested;

    /**
     * Opens the window with a canvas of this size, or over the whole screen;
     * call before anything else in AWT has run. visuals: the X visuals the
     * canvas may have, the first AWT offers taken; null for AWT's own.
     */
    public static Viewer open(Size size, boolean fullscreen, long[] visuals)
            throws InterruptedException, InvocationTargetException {
        // Without this AWT clears the canvas to its background on every resize,
        // over the frame EGL has just shown.
        System.setProperty("sun.awt.noerasebackground", "true");
        nameTheApplication();
        Viewer[] opened = new Viewer[1];
        EventQueue.invokeAndWait(() -> opened[0] = new Viewer(size, fullscreen,
                visuals == null ? null : configuration(visuals)));
        return opened[0];
    }

    // AWT's X11 graphics configs are one a visual, which their getVisual()
    // says when bin/orvik exports their package (a window run).
    private static GraphicsConfiguration configuration(long[] visuals) {
        GraphicsConfiguration[] offered = GraphicsEnvironment.getLocalGraphicsEnvironment().getDefaultScreenDevice()
                .getConfigurations();
        List<String> seen = new ArrayList<>();
        for (long visual : visuals) {
            for (GraphicsConfiguration config : offered) {
                long id;
                try {
                    id = ((Number) config.getClass().getMethod("getVisual").invoke(config)).longValue();
                } catch (ReflectiveOperationException | RuntimeException e) {
                    throw new GraphicsException("AWT does not say the X visual of its graphics configs ("
                            + e.getClass().getSimpleName() + "): run through bin/orvik");
                }
                if (id == visual) return config;
                if (!seen.contains(hex(id))) seen.add(hex(id));
            }
        }
        List<String> wanted = new ArrayList<>();
        for (long visual : visuals) wanted.add(hex(visual));
        throw new GraphicsException("the EGL config's X visuals (" + String.join(", ", wanted) + ") are none of"
                + " those AWT makes windows on (" + String.join(", ", seen) + ")");
    }

    private static String hex(long visual) {
        return "0x" + Long.toHexString(visual);
    }

    // AWT's X11 toolkit names every window it makes after the main class
    // unless its field says otherwise; it is reachable when bin/orvik opens
    // sun.awt.X11 (a window run), and left as it is in a JVM that does not.
    private static void nameTheApplication() {
        Toolkit toolkit = Toolkit.getDefaultToolkit();
        if (!toolkit.getClass().getName().equals("sun.awt.X11.XToolkit")) return;
        try {
            Field name = toolkit.getClass().getDeclaredField("awtAppClassName");
            name.setAccessible(true);
            name.set(null, WM_CLASS);
        } catch (ReflectiveOperationException | RuntimeException notOpened) {
            // The main class's name stays.
        }
    }

    // On AWT's event thread.
    private Viewer(Size size, boolean fullscreen, GraphicsConfiguration visual) {
        canvas = new Canvas(visual) {
            private static final long serialVersionUID = 1L;

            // An expose is the first sign that the window is on the screen.
            @Override
            public void paint(Graphics g) {
                exposed.countDown();
            }

            @Override
            public void update(Graphics g) {
                exposed.countDown();
            }
        };
        canvas.setPreferredSize(new Dimension(size.width(), size.height()));
        frame = new Frame(WindowTitle.of(size));
        frame.add(canvas);
        frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                requestClose();
            }
        });
        // A frame is undecorated only before it is displayable, which pack() makes it.
        frame.setUndecorated(fullscreen);
        frame.pack();
        if (fullscreen) {
            GraphicsEnvironment.getLocalGraphicsEnvironment().getDefaultScreenDevice().setFullScreenWindow(frame);
        }
        frame.setVisible(true);
    }

    Canvas canvas() {
        return canvas;
    }

    /** Waits until the window has been exposed on the screen; false if it was not within the time given. */
    public boolean awaitShown(long seconds) throws InterruptedException {
        return exposed.await(seconds, TimeUnit.SECONDS);
    }

    void requestClose() {
        closeRequested = true;
    }

    boolean closeRequested() {
        return closeRequested;
    }

    /** Asks for a canvas of this size, the frame around it following; the X server resizes it later. */
    void resizeCanvas(Size size) {
        EventQueue.invokeLater(() -> {
            canvas.setPreferredSize(new Dimension(size.width(), size.height()));
            frame.pack();
        });
    }

    /** Sets the title on AWT's event thread. */
    void setTitle(String title) {
        EventQueue.invokeLater(() -> frame.setTitle(title));
    }

    /** Disposes of the frame on AWT's event thread and waits for it, a few seconds at most. */
    public void dispose() throws InterruptedException {
        CountDownLatch disposed = new CountDownLatch(1);
        EventQueue.invokeLater(() -> {
            frame.dispose();
            disposed.countDown();
        });
        disposed.await(DISPOSE_TIMEOUT_SECONDS, TimeUnit.SECONDS);
    }
}
